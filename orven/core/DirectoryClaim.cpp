#include "DirectoryClaim.h"

#include "LockFile.h"
#include "Process.h"
#include "RelayNames.h"
#include "StatusSink.h"
#include "SystemFacts.h"

#include <FL/Fl.H>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orven {

namespace {

void Line(StatusSink& status, const std::string& text) { status.AddLine(text.c_str()); }

// Descriptors a relay may need open at once: its sockets (the library's
// table has 32 slots), its segments and its streams, with room to spare.
constexpr rlim_t kDescriptorsNeeded = 64;

// The relays inherit the limit of open descriptors: a soft limit below
// what they need is raised where the hard limit allows. Why not, where it
// cannot be; empty when the relays have what they need.
std::string WhyTooFewDescriptors() {
    rlimit open{};
    if (getrlimit(RLIMIT_NOFILE, &open) != 0 || open.rlim_cur >= kDescriptorsNeeded) return {};
    if (open.rlim_max >= kDescriptorsNeeded) {
        open.rlim_cur = kDescriptorsNeeded;
        if (setrlimit(RLIMIT_NOFILE, &open) == 0) return {};
    }
    return "ONLY " + std::to_string(open.rlim_cur) +
           " OPEN FILES ARE ALLOWED, NOXEL AND PILVAR NEED " + std::to_string(kDescriptorsNeeded);
}

// A relay whose parent is a live console, or works in this directory,
// belongs to that live program: it is not left over.
bool IsLiveProgramHere(pid_t parent) {
    return parent != 1 && (process::ProgramOf(parent) == "ORVEN" || process::WorksIn(parent, "."));
}

// Why a relay found here cannot be judged: pidfd_open is refused (an older
// kernel, or a seccomp filter), and a signal sent by pid alone could reach
// another process that reused the pid. Empty when it is held, or had ended.
std::string WhyNotJudged(const process::OtherProcess& found, const std::string& name) {
    const int error = found.HoldError();
    if (error == 0 || error == ESRCH) return {};
    return name + " RUNS IN THIS DIRECTORY AND CANNOT BE JUDGED: IT CANNOT BE HELD (" +
           std::strerror(error) + ")";
}

// A relay found here whose parent has ended (it was reparented to init, or
// to a subreaper such as a session manager or a container's init) was left
// by an earlier run and would hold the model: it is stopped. A relay of a
// program that runs here belongs to that program and is never stopped:
// this console refuses instead, as it does for a relay it cannot hold. A
// relay that has ended by the time it is examined is skipped. Returns why
// start-up cannot go on, after the lines so far; empty when it can.
std::string StopLeftOverRelays(StatusSink& status) {
    for (const char* relay : kRelayPrograms) {
        for (pid_t pid : process::FindInDirectory(relay, ".")) {
            const std::string name = UpperCase(relay) + " (PID " + std::to_string(pid) + ")";
            // Examined by pid only once the pidfd is open, so the pid still
            // names the relay and a stop reaches no other process.
            process::OtherProcess found(pid);
            if (std::string why = WhyNotJudged(found, name); !why.empty()) return why;
            if (!found.Running() || process::ProgramOf(pid) != relay || !process::WorksIn(pid, "."))
                continue;
            const pid_t parent = process::ParentOf(pid);
            if (parent == 0 || !found.Running()) continue;
            if (IsLiveProgramHere(parent))
                return name + " OF ANOTHER PROGRAM (PID " + std::to_string(parent) +
                       ") IS RUNNING IN THIS DIRECTORY";
            Line(status, " " + name + " LEFT RUNNING BY AN EARLIER RUN... STOPPING IT");
            if (!found.Stop(1000)) return name + " CANNOT BE STOPPED";
        }
    }
    return {};
}

std::string UserWord(uid_t user) { return UpperCase(process::UserWords(user).c_str()); }

std::string OfUser(uid_t user) { return user == geteuid() ? "" : " OF " + UserWord(user); }

// A live console of any user that holds this directory.
std::string AnotherConsole(pid_t pid, uid_t user) {
    return "ANOTHER ORVEN (PID " + std::to_string(pid) + ")" + OfUser(user) +
           " IS RUNNING IN THIS DIRECTORY";
}

// A console that holds this directory's lock file, or held it before the
// file was removed or replaced: a user who may write a folder that is not
// sticky may remove the lock file and the mark of a live console, which
// then no longer tell of it. Found among the processes this one may see.
std::string WhyAConsoleRunsHere() {
    for (pid_t pid : process::FindInDirectory("ORVEN", ".")) {
        if (!process::HoldsFlockOn(pid, ".", CONSOLE_LOCK_FILE)) continue;
        struct stat proc {};
        if (stat(("/proc/" + std::to_string(pid)).c_str(), &proc) != 0) continue;
        return AnotherConsole(pid, proc.st_uid);
    }
    return {};
}

// Why this console cannot work here, whoever else does: the relays could
// not make their files, nor this console its mark.
std::string WhyNotWritable() {
    if (access(".", W_OK) != 0)
        return "THIS DIRECTORY CANNOT BE WRITTEN (" + std::string(std::strerror(errno)) + ")";
    return {};
}

// Who holds the directory, as far as this console can see.
std::string WhoHolds(const process::DirectoryHold& hold) {
    if (!hold.marked) return std::string(CONSOLE_LOCK_FILE) + " IS LOCKED BY ANOTHER PROCESS";
    if (hold.holder <= 0) {
        if (hold.answered)
            return "A SESSION OF " + UserWord(hold.user) +
                   " (IN A PROCESS THIS CONSOLE CANNOT SEE) IS RUNNING IN THIS DIRECTORY";
        return std::string("THE SESSION MARK ") + CONSOLE_MARK_FILE + OfUser(hold.user) +
               " IN THIS DIRECTORY DOES NOT ANSWER";
    }
    // Whatever listens at the mark holds the directory; only a process
    // seen to be a console (another user's may not be seen) is named as one.
    if (process::ProgramOf(hold.holder) == "ORVEN") return AnotherConsole(hold.holder, hold.user);
    return "A SESSION OF " + UserWord(hold.user) + " (PID " + std::to_string(hold.holder) +
           ") IS RUNNING IN THIS DIRECTORY";
}

// Another user's state file is that user's live session's while its mark
// answers or a console or relay is seen working here; else it is left
// over, and keeps every other user out until it is removed.
std::string WhoseStateFile(const process::DirectoryHold& hold) {
    const std::string file = hold.file + " IS " + UserWord(hold.user) + "'S";
    bool live = process::LookAtSessionMark(CONSOLE_MARK_FILE).result == process::MarkLook::kHeld;
    for (const char* program : {"ORVEN", kRelayPrograms[0], kRelayPrograms[1]})
        live = live || !process::FindInDirectory(program, ".").empty();
    if (live) return file + ": ANOTHER USER'S SESSION USES THIS DIRECTORY";
    return file +
           ", LEFT OVER BY A SESSION THAT HAS ENDED: ORVEN CAN START HERE ONCE IT IS "
           "REMOVED";
}

// Why the directory cannot be taken, by what stopped the hold.
std::string WhyNotHeld(const process::DirectoryHold& hold) {
    using process::DirectoryHold;
    switch (hold.result) {
        case DirectoryHold::kHeld: return {};
        case DirectoryHold::kHeldByAnother: return WhoHolds(hold);
        case DirectoryHold::kCannotLock:
            return std::string("THIS DIRECTORY CANNOT BE LOCKED (") + CONSOLE_LOCK_FILE + ": " +
                   hold.failure->Words() + ")";
        case DirectoryHold::kAnotherUsersFile: return WhoseStateFile(hold);
        case DirectoryHold::kDeadMark:
            return std::string("THE SESSION MARK ") + CONSOLE_MARK_FILE + " OF " +
                   UserWord(hold.user) +
                   " IS LEFT OVER AND THIS USER CANNOT MOVE IT: " + UserWord(hold.user) +
                   " OR THE DIRECTORY'S OWNER MUST REMOVE IT";
        case DirectoryHold::kCannotMark: break;
    }
    return std::string("WHETHER ANOTHER ORVEN RUNS IN THIS DIRECTORY CANNOT BE TOLD (") +
           CONSOLE_MARK_FILE + ": " + hold.failure->Words() + ")";
}

// A lock held by another with no mark yet is most likely a console that
// has just taken it: its mark, which comes just after, names it. The hold
// is tried again meanwhile, so a holder that lets go (it gave up, or was
// never a console) leaves the directory to this one at once.
constexpr auto kMarkAfterLock = std::chrono::seconds(2);

process::DirectoryHold HoldTheDirectory() {
    const auto until = std::chrono::steady_clock::now() + kMarkAfterLock;
    for (;;) {
        // The state files are what start-up removes and the relays replace.
        process::DirectoryHold hold = process::HoldWorkingDirectory(
            CONSOLE_LOCK_FILE, CONSOLE_MARK_FILE, {NOXEL_STATE_FILE, PILVAR_STATE_FILE});
        if (hold.result != process::DirectoryHold::kHeldByAnother || hold.marked ||
            std::chrono::steady_clock::now() >= until)
            return hold;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// What holds the working directory for this console, from its claim until
// its relays are stopped.
process::DirectoryHold g_directory{process::DirectoryHold::kCannotLock, {}, {}, {}, {}};

// The state files this session's relays made, as this console read them.
struct KnownFile {
    std::string path;
    dev_t device;
    ino_t inode;
};
std::vector<KnownFile> g_stateFiles;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void TurnAwayLooks_cb(int, void*) { process::TurnAwayLooks(g_directory.mark); }

// Looks at the mark this console holds now are turned away on its loop.
void NoteTheMark() { Fl::add_fd(g_directory.mark.Fd(), FL_READ, TurnAwayLooks_cb); }

// The lock file's name still refers to the file this console holds locked.
bool LockStillNamed() {
    struct stat held {};
    struct stat named {};
    return fstat(g_directory.lock.Fd(), &held) == 0 && lstat(CONSOLE_LOCK_FILE, &named) == 0 &&
           SameFile(held, named);
}

// A writer of a folder that is not sticky may remove the lock file and the
// mark of a live console: a console started then would find neither. The
// holder takes each name back, the lock first, through the hold's own
// steps, while no other process holds it; meanwhile a console that sees
// this one working here refuses all the same.
constexpr double kHoldCheckSeconds = 0.5;

void KeepTheHold_cb(void*) {
    Fl::repeat_timeout(kHoldCheckSeconds, KeepTheHold_cb);
    if (!LockStillNamed()) {
        const process::LockFile file = process::OpenLockFile(CONSOLE_LOCK_FILE);
        process::HeldLock lock(file.fd);
        if (!lock.Held() || flock(lock.Fd(), LOCK_EX | LOCK_NB) != 0) return;
        g_directory.lock = std::move(lock);
        if (!LockStillNamed()) return;
    }
    if (g_directory.mark.AtItsName()) return;
    process::HeldMark mark;
    (void)process::TakeSessionMark(CONSOLE_MARK_FILE, mark);
    if (!mark.Held()) return;
    Fl::remove_fd(g_directory.mark.Fd());
    g_directory.mark = std::move(mark);
    NoteTheMark();
}

}  // namespace

bool ClaimWorkingDirectory(StatusSink& status) {
    process::DirectoryHold hold{process::DirectoryHold::kCannotLock, {}, {}, {}, {}};
    std::string why = WhyTooFewDescriptors();
    if (why.empty()) why = WhyNotWritable();
    // Looked for before any file is touched, and again once held: a console
    // that took its hold meanwhile may have lost its names since.
    if (why.empty()) why = WhyAConsoleRunsHere();
    if (why.empty()) {
        hold = HoldTheDirectory();
        // Without the lock and the mark another console may be starting or
        // running here, and this one would take its relays for left-over
        // ones and its state files for stale ones: it ends without touching
        // a file.
        why = WhyNotHeld(hold);
    }
    if (why.empty()) why = WhyAConsoleRunsHere();
    if (why.empty()) why = StopLeftOverRelays(status);
    if (!why.empty()) {
        // Released before the refusal's pause, so that a console started
        // meanwhile is not kept out; the mark first, so that one which
        // takes the lock next finds no mark of this console's.
        hold.mark.Release();
        hold.lock.Release();
        Line(status, " " + why + "... ABORTING ORVEN STARTUP!");
        Line(status, " ");
        return false;
    }
    if (hold.deadMarkMoved)
        Line(status, std::string(" THE SESSION MARK ") + CONSOLE_MARK_FILE + " LEFT OVER BY " +
                         UserWord(hold.user) + " WAS MOVED ASIDE");
    g_directory = std::move(hold);
    if (g_directory.mark.Held()) {
        NoteTheMark();
        Fl::add_timeout(kHoldCheckSeconds, KeepTheHold_cb);
    }
    return true;
}

void KeepForTheSessionsEnd(const char* path, const struct stat& file) {
    if (!g_directory.mark.Held()) return;
    for (const KnownFile& known : g_stateFiles)
        if (known.path == path && known.device == file.st_dev && known.inode == file.st_ino) return;
    g_stateFiles.push_back({path, file.st_dev, file.st_ino});
}

void LetGoOfTheWorkingDirectory() {
    if (!g_directory.mark.Held()) return;
    Fl::remove_timeout(KeepTheHold_cb);
    Fl::remove_fd(g_directory.mark.Fd());
    // Its state files would keep every other user's console out: while
    // this console still holds the directory, those still at their names
    // go; a file put there since by anyone else stays.
    for (const KnownFile& known : g_stateFiles) {
        struct stat named {};
        if (lstat(known.path.c_str(), &named) == 0 && named.st_dev == known.device &&
            named.st_ino == known.inode)
            unlink(known.path.c_str());
    }
    g_stateFiles.clear();
    g_directory.mark.Release();
    g_directory.lock.Release();
}

}  // namespace orven
