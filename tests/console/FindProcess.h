// Finds a program started by another process (the relays the console
// starts): the one of that name running in a given working directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/types.h>

// The pid of the process running `program` with working directory `dir`,
// or -1 when there is none.
inline pid_t FindProcess(const std::string& program, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path want = fs::weakly_canonical(dir, ec);
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code e1, e2;
        fs::path exe = fs::read_symlink(entry.path() / "exe", e1);
        fs::path cwd = fs::read_symlink(entry.path() / "cwd", e2);
        if (e1 || e2 || exe.filename() != program || cwd != want) continue;
        return static_cast<pid_t>(std::atoi(name.c_str()));
    }
    return -1;
}
