#include "Shutdown.h"

#include "Process.h"
#include "StatusSink.h"

#include <cstdlib>
#include <string>

namespace {
pid_t g_children[2] = {0, 0};

void Line(StatusSink& status, const std::string& text) { status.AddLine(text.c_str()); }
}  // namespace

bool StartChildProgram(const char* name, int slot) {
    if (!name || slot < 0 || slot > 1) return false;
    std::string path = process::FindProgram(name);
    if (path.empty()) return false;
    pid_t pid = process::Spawn(path, name);
    if (pid <= 0) return false;
    g_children[slot] = pid;
    return true;
}

bool ChildEnded(int slot) {
    if (slot < 0 || slot > 1 || g_children[slot] <= 0) return false;
    return process::Ended(g_children[slot]);
}

bool ClaimWorkingDirectory(StatusSink& status) {
    if (!process::HoldWorkingDirectory()) {
        std::vector<pid_t> others = process::FindInDirectory("ORVEN", ".");
        std::string who = others.empty() ? "" : " (PID " + std::to_string(others[0]) + ")";
        Line(status,
             " ANOTHER ORVEN" + who + " IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!");
        Line(status, " ");
        return false;
    }
    // Holding the directory, no other console runs here: a relay found
    // here was left by one that has ended, and would hold the model.
    for (const char* relay : {"Noxel", "Pilvar"}) {
        for (pid_t pid : process::FindInDirectory(relay, ".")) {
            std::string name = std::string(" ") + (relay[0] == 'N' ? "NOXEL" : "PILVAR") +
                               " (PID " + std::to_string(pid) + ")";
            Line(status, name + " LEFT RUNNING BY AN EARLIER RUN... STOPPING IT");
            if (!process::StopOther(pid, 1000)) {
                Line(status, name + " CANNOT BE STOPPED... ABORTING ORVEN STARTUP!");
                Line(status, " ");
                return false;
            }
        }
    }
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
