#include "FsRules.h"

#include "ChildProcess.h"
#include "ScratchDir.h"

#include <filesystem>
#include <link.h>
#include <sstream>

namespace orven::testing {
namespace {

// The path of the loaded sanitizer runtime, "" without one.
std::string SanitizerRuntime() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libasan.so") == std::string::npos) return 0;
            *static_cast<std::string*>(data) = name;
            return 1;
        },
        &found);
    return found;
}

constexpr const char* kLibrary = "liborven_test_fs_rules.so";

// A copy of the library that a program run as another user can load: the
// build's folder may be one that only its owner can enter, and the loader
// then leaves the preload out with no more than a line.
const std::string& EveryUserLibrary() {
    static const ScratchDir dir("orven-fs-rules", ScratchDir::kStay, ScratchDir::kEveryUser);
    static const std::string path = [] {
        namespace fs = std::filesystem;
        const std::string to = dir.file(kLibrary);
        std::error_code ec;
        fs::copy_file(BinDir() + "/../lib/" + kLibrary, to, fs::copy_options::overwrite_existing,
                      ec);
        fs::permissions(to,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        ec);
        return to;
    }();
    return path;
}

}  // namespace

std::vector<std::string> FsRulesEnv(const std::string& rules, const std::string& openLog) {
    const std::string runtime = SanitizerRuntime();
    const std::string& library = EveryUserLibrary();
    std::vector<std::string> env = {
        "LD_PRELOAD=" + (runtime.empty() ? library : runtime + ":" + library),
        std::string(kFsRulesVariable) + "=" + rules};
    if (!openLog.empty()) env.push_back("ORVEN_TEST_FS_OPENS=" + openLog);
    return env;
}

int OpensOf(const std::string& openLog, const std::string& path) {
    std::istringstream lines(ReadFile(openLog));
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line == path;
    return n;
}

bool FsRulesLoadedIn(pid_t pid) {
    return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(std::string("/") + kLibrary) !=
           std::string::npos;
}

}  // namespace orven::testing
