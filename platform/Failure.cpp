/*
 * Puts a Failure into words for display and ends the process when a Result is misused.
 */
#include "Failure.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orven {

bool Failure::Missing() const { return kind_ == Kind::kSystem && error_ == ENOENT; }

std::string Failure::Words() const {
    // Every kind but kSystem returns here. A new kind without a case would fall through to the
    // errno text, with an error_ of 0 if made by Of.
    switch (kind_) {
        case Kind::kNotRegularFile: return "not a regular file";
        case Kind::kSymbolicLink: return "a symbolic link (not followed)";
        case Kind::kHardLink: return "a file with other names too (a hard link)";
        case Kind::kFolder: return "a folder is at the name";
        case Kind::kAnotherUsersFile:
            return "another user's file (uid " + std::to_string(owner_) + ") is at the name";
        case Kind::kNameTooLong: return "its path is longer than a socket's name may be";
        case Kind::kNoProcessFiles: return "the system's process files cannot be read";
        case Kind::kLocksOnlyForWriters:
            return "the lock file is another user's, and this file system locks only for its "
                   "writers";
        case Kind::kKeepsBeingReplaced: return "the lock file keeps being replaced";
        case Kind::kNoHardLinks: return "this file system makes no hard links";
        case Kind::kSystem: break;
    }
    // For example, EACCES at kRename gives the rename lead followed by the system's text for
    // EACCES; kNone gives that text alone.
    const char* lead = "";
    switch (step_) {
        case Step::kNone: break;
        case Step::kCreateBeside: lead = "cannot create a file beside it: "; break;
        case Step::kKeepMode: lead = "cannot keep its mode: "; break;
        case Step::kRename: lead = "cannot rename a new file over it: "; break;
        case Step::kWrite: lead = "cannot write: "; break;
    }
    return lead + std::string(std::strerror(error_));
}

void ResultMisused(const char* what) {
    std::fprintf(stderr, "Result misused: %s\n", what);
    // Must not return: the Result accessors dereference their pointer right after this call.
    std::abort();
}

}  // namespace orven
