// Rules of file systems that this machine's may not have (NFS's locks,
// protected regular files in sticky folders), emulated by a library of the
// tests: see fs_rules.c for what each rule does.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orven::testing {

// The variable whose comma-separated words put rules in force: "nfs",
// "protected", "seconds", "replaced:NAME", "gated:NAME", "nopidfd".
inline constexpr const char* kFsRulesVariable = "ORVEN_TEST_FS_RULES";

// Launch environment entries that put `rules` in force in a program: the
// rules' library preloaded (after the sanitizer runtime this process runs
// with, which must come first) and the variable set. With `openLog`, each
// path the program (and what it starts) opens is appended to that file, a
// line each, whether the open succeeds or not.
std::vector<std::string> FsRulesEnv(const std::string& rules, const std::string& openLog = "");

// How many lines of that log name `path` as it was opened.
int OpensOf(const std::string& openLog, const std::string& path);

// Whether the rules' library is loaded in that running process. A test of
// a rule checks this, so that it cannot pass just because the library was
// never loaded.
bool FsRulesLoadedIn(pid_t pid);

}  // namespace orven::testing
