// A stand-in for a relay program in the console's process tests. Started
// under the name Noxel or Pilvar (a copy of this program), it writes its pid
// to "<name>.pid" and, after STAND_IN_DELAY_MS, its state file, then waits
// to be stopped. STAND_IN_MODE_<name>, else STAND_IN_MODE, changes what it
// does:
//   silent       never writes the state file
//   stubborn     ignores SIGTERM as well
//   exit-minus-1 ends at once with status -1
//   read-stdin   ends with status 7 when standard input is at its end
//   gated        writes the state file once "<name>.go" is there
//   say-and-end  writes six short lines and ends with status 3
//   say-and-be-killed  writes them and is killed by SIGKILL
//   say-and-segfault   writes them and ends by SIGSEGV, dumping core
//   say-and-abort      writes them and aborts (SIGABRT), dumping core
//   end-on-cue   once "<name>.end" is there, writes the six lines and ends
//                with status 5
//   lock         takes the lock STAND_IN_LOCK names, "KIND:FILE" with KIND
//                flock, posix or ofd (a lock of flock(2), of fcntl(2), or
//                an open file description's), then writes its pid file and
//                waits; ends with status 4 when it cannot
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "SystemFacts.h"

namespace orven::testing {

namespace {

// Takes the lock that `spec` ("KIND:FILE") names, on a descriptor kept open.
bool TakeLock(const std::string& spec) {
    const size_t colon = spec.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = spec.substr(0, colon);
    const int fd = open(spec.substr(colon + 1).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (kind == "flock") return flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (kind == "posix") return fcntl(fd, F_SETLK, &range) == 0;
    if (kind == "ofd") return fcntl(fd, F_OFD_SETLK, &range) == 0;
    return false;
}

}  // namespace

}  // namespace orven::testing

int main(int, char** argv) {
    using namespace orven::testing;
    std::string name = argv[0];
    if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    const char* modeEnv = std::getenv(("STAND_IN_MODE_" + name).c_str());
    if (!modeEnv) modeEnv = std::getenv("STAND_IN_MODE");
    std::string mode = modeEnv ? modeEnv : "";

    if (mode == "exit-minus-1") return -1;
    if (mode == "read-stdin") return std::getchar() == EOF ? 7 : 1;
    if (mode == "stubborn") std::signal(SIGTERM, SIG_IGN);
    if (mode == "lock") {
        const char* spec = std::getenv("STAND_IN_LOCK");
        if (!spec || !TakeLock(spec)) return 4;
    }

    if (FILE* f = std::fopen((name + ".pid").c_str(), "w")) {
        std::fprintf(f, "%d", static_cast<int>(getpid()));
        std::fclose(f);
    }
    auto say = [] {
        for (int n = 1; n <= 6; ++n) std::printf("line %d\n", n);
        std::fflush(stdout);
    };
    if (mode.starts_with("say-and-")) {
        say();
        // A core as large as the system allows, so that the end is a dump.
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) == 0) {
            core.rlim_cur = core.rlim_max;
            setrlimit(RLIMIT_CORE, &core);
        }
        if (mode == "say-and-be-killed") raise(SIGKILL);
        if (mode == "say-and-segfault") {
            // Ended by the signal itself, not by a sanitizer's handler of it.
            std::signal(SIGSEGV, SIG_DFL);
            raise(SIGSEGV);
        }
        if (mode == "say-and-abort") std::abort();
        return 3;
    }
    const char* delay = std::getenv("STAND_IN_DELAY_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay ? std::atoi(delay) : 0));
    if (mode == "gated")
        while (access((name + ".go").c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (mode != "silent" && mode != "lock") {
        const bool pilvar = name == "Pilvar";
        if (FILE* f = std::fopen(pilvar ? PILVAR_STATE_FILE : NOXEL_STATE_FILE, "w")) {
            std::fputs(pilvar ? PILVAR_STATE_TOKEN : NOXEL_STATE_TOKEN, f);
            std::fclose(f);
        }
    }
    if (mode == "end-on-cue") {
        while (access((name + ".end").c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        say();
        return 5;
    }
    for (;;) pause();
}
