#include "FsRules.h"

#include "ChildProcess.h"
#include "ScratchDir.h"

#include <link.h>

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

}  // namespace

std::vector<std::string> FsRulesEnv(const std::string& rules) {
    const std::string runtime = SanitizerRuntime();
    const std::string library = BinDir() + "/../lib/" + kLibrary;
    return {"LD_PRELOAD=" + (runtime.empty() ? library : runtime + ":" + library),
            std::string(kFsRulesVariable) + "=" + rules};
}

bool FsRulesLoadedIn(pid_t pid) {
    return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(std::string("/") + kLibrary) !=
           std::string::npos;
}

}  // namespace orven::testing
