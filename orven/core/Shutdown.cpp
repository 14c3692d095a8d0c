#include "Shutdown.h"

#include "Process.h"

#include <cstdlib>

namespace {
pid_t g_children[2] = {0, 0};
}

bool StartChildProgram(const char* name, int slot) {
    if (!name || slot < 0 || slot > 1) return false;
    std::string path = process::FindProgram(name);
    if (path.empty()) return false;
    pid_t pid = process::Spawn(path, name);
    if (pid <= 0) return false;
    g_children[slot] = pid;
    return true;
}

void StopChildPrograms() {
    for (pid_t& pid : g_children) {
        if (pid > 0) process::Stop(pid, 1000);
        pid = 0;
    }
}

void AbortOrven(int status) {
    StopChildPrograms();
    std::exit(status);
}
