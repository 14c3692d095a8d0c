// The writer of files by name: whatever is planted at the name (a link to a
// file elsewhere, a FIFO, a hard link, another user's file) is never written
// through, waited on or replaced, a refusal says why, and a write leaves
// nothing beside the name; the speech and hint logs go through it.
#include "ChildProcess.h"
#include "FileWrite.h"
#include "HintLog.h"
#include "ScratchDir.h"
#include "Speech.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace orven::testing {

namespace {

constexpr int kOtherUser = 65534;

// Why an append refuses what was planted.
std::string AppendWhy(const Planted& p) {
    return p.link ? "a symbolic link (not followed)" : "not a regular file";
}

struct stat Lstat(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// The names in `dir` other than `keep`: a writer leaves nothing beside.
std::vector<std::string> Others(const std::string& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<std::string> Others(const ScratchDir& dir, const std::vector<std::string>& keep) {
    return Others(dir.path(), keep);
}

// Runs `body` in a child process as `user` (-1: ours) and gives back what
// it returns.
std::string AsUser(int user, const std::function<std::string()>& body) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    ChildProcess child = ChildProcess::Fork([&] {
        close(out[0]);
        if (user >= 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
            _exit(3);
        const std::string report = body();
        (void)!write(out[1], report.data(), report.size());
        _exit(0);
    });
    close(out[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(out[0]);
    const int status = child.wait(10000);
    return status == 0 ? report : "child ended with " + std::to_string(status) + ": " + report;
}

// "done", or the words of what kept it from being done.
template <typename T>
std::string Said(const Result<T>& result) {
    return result ? "done" : result.failure().Words();
}

// What each writer says of the name `path`, a line each: a whole file,
// a file made to be written, an append; "done" for each that could.
std::string WhatEachWriterSays(const std::string& path) {
    const Result<void> whole = ReplaceFile(path.c_str(), "NoxelUp");
    const Result<int> created = CreateReplacing(path.c_str());
    if (created) close(*created);
    const Result<int> appended = OpenForAppend(path.c_str());
    if (appended) close(*appended);
    return Said(whole) + "\n" + Said(created) + "\n" + Said(appended);
}

// A whole file replaces what was planted at its name; an append refuses it.
TEST(FileWrite, WhatWasPlantedAtTheNameIsNeverWrittenThroughOrWaitedOn) {
    for (const Planted& p : PlantedKinds()) {
        SCOPED_TRACE(p.what);
        const ScratchDir dir("file_write");
        const ScratchDir away("file_write_away");
        const std::string whole = dir.file("state.dat"), log = dir.file("speech.log");
        const std::string elsewhere = away.file("target");
        ASSERT_TRUE(p.plant(whole, elsewhere) && p.plant(log, elsewhere));
        const bool target = Exists(elsewhere);
        TestLimit bound("the writes", 10000);
        Doing step(std::string("writing to a ") + p.what);
        const Result<void> written = ReplaceFile(whole.c_str(), "NoxelUp");
        ASSERT_TRUE(written) << Said(written);
        EXPECT_TRUE(IsRegularFile(whole));
        EXPECT_EQ(ReadFile(whole), "NoxelUp");
        const Result<int> appended = OpenForAppend(log.c_str());
        if (appended) close(*appended);
        EXPECT_EQ(Said(appended), AppendWhy(p));
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
        EXPECT_EQ(Others(dir, {"state.dat", "speech.log"}), std::vector<std::string>{});
    }
}

// A FIFO that has a reader opens without waiting: only the check of what
// is at the name keeps an append from writing into it.
TEST(FileWrite, AnAppendRefusesAFifoThatHasAReader) {
    const ScratchDir dir("file_write");
    const std::string log = dir.file("speech.log");
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TestLimit bound("the append", 10000);
    const Result<int> fd = OpenForAppend(log.c_str());
    if (fd) close(*fd);
    close(reader);
    EXPECT_EQ(Said(fd), "not a regular file");
}

// What the seam between the append's look and its open puts at the name
// (hooks are plain functions, so these say what and where).
struct PutBetween {
    bool (*put)(const std::string& log);
    std::string log;
    bool put_done = false;
};
PutBetween g_between;

void PutAtTheName(const char* path) {
    if (g_between.log == path) g_between.put_done = g_between.put(g_between.log);
}

// Whatever is put at the name between the append's look (nothing there
// yet) and its open is found once open: the append refuses it, and its
// file is left as it was.
TEST(FileWrite, AnAppendRefusesWhatIsPutAtTheNameBetweenItsLookAndItsOpen) {
    static std::string elsewhere;
    static int reader = -1;
    struct Case {
        const char* what;
        bool root;  // only root can put it
        bool (*put)(const std::string& log);
        const char* why;
    };
    const Case cases[] = {
        {"a hard link of a file elsewhere", false,
         [](const std::string& log) {
             return WriteFile(elsewhere, "kept") && link(elsewhere.c_str(), log.c_str()) == 0;
         },
         "a file with other names too (a hard link)"},
        {"another user's file", true,
         [](const std::string& log) {
             return WriteFile(log, "kept") && chown(log.c_str(), kOtherUser, kOtherUser) == 0;
         },
         "another user's file (uid 65534) is at the name"},
        {"a FIFO that has a reader", false,
         [](const std::string& log) {
             if (mkfifo(log.c_str(), 0600) != 0) return false;
             reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
             return reader >= 0;
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.root && geteuid() != 0) continue;
        const ScratchDir dir("file_write");
        const ScratchDir away("file_write_away");
        elsewhere = away.file("target");
        g_between = {c.put, dir.file("speech.log")};
        const BetweenLookAndOpen before = SetBetweenLookAndOpen(PutAtTheName);
        const Result<int> fd = OpenForAppend(g_between.log.c_str());
        SetBetweenLookAndOpen(before);
        if (fd) close(*fd);
        EXPECT_TRUE(g_between.put_done);
        EXPECT_EQ(Said(fd), c.why);
        if (reader >= 0) {
            char byte;
            EXPECT_LE(read(reader, &byte, 1), 0);
            close(reader);
            reader = -1;
        } else {
            EXPECT_EQ(ReadFile(g_between.log), "kept");
        }
    }
}

// A FIFO that has a reader, or a device, at the name is refused by the look
// alone: never opened at all (an open of a device can act, and a FIFO's
// reader sees its writer come and go).
TEST(FileWrite, AnAppendNeverOpensAFifoOrADeviceAtItsName) {
    struct Case {
        const char* what;
        bool root;
        bool (*make)(const std::string& log);
    };
    const Case cases[] = {
        {"a FIFO that has a reader", false,
         [](const std::string& log) { return mkfifo(log.c_str(), 0600) == 0; }},
        {"a device (the null device)", true,
         [](const std::string& log) {
             return mknod(log.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.root && geteuid() != 0) continue;
        const ScratchDir dir("file_write");
        const std::string log = dir.file("speech.log");
        ASSERT_TRUE(c.make(log));
        const int reader =
            S_ISFIFO(Lstat(log).st_mode) ? open(log.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        // Every open of the name from here on is an event.
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(inotify_add_watch(opens, log.c_str(), IN_OPEN), 0);
        const Result<int> fd = OpenForAppend(log.c_str());
        if (fd) close(*fd);
        EXPECT_EQ(Said(fd), "not a regular file");
        alignas(inotify_event) char events[4096];
        EXPECT_LT(read(opens, events, sizeof events), 0) << "the append opened it";
        close(opens);
        if (reader >= 0) close(reader);
    }
}

// A log at a name that is also a file elsewhere, or that another user
// owns, is not appended to: neither name grows.
TEST(FileWrite, AnAppendRefusesAHardLinkAndAnotherUsersFile) {
    struct Case {
        const char* what;
        bool root;  // only root can plant it
        bool (*plant)(const std::string& log, const std::string& elsewhere);
        const char* why;
    };
    const Case cases[] = {
        {"a hard link of a file elsewhere", false,
         [](const std::string& log, const std::string& elsewhere) {
             return WriteFile(elsewhere, "kept") && link(elsewhere.c_str(), log.c_str()) == 0;
         },
         "a file with other names too (a hard link)"},
        {"another user's file", true,
         [](const std::string& log, const std::string&) {
             return WriteFile(log, "kept") && chown(log.c_str(), kOtherUser, kOtherUser) == 0;
         },
         "another user's file (uid 65534) is at the name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.root && geteuid() != 0) continue;
        const ScratchDir dir("file_write");
        const ScratchDir away("file_write_away");
        const std::string log = dir.file("speech.log"), elsewhere = away.file("target");
        ASSERT_TRUE(c.plant(log, elsewhere));
        const Result<int> fd = OpenForAppend(log.c_str());
        if (fd) close(*fd);
        EXPECT_EQ(Said(fd), c.why);
        EXPECT_EQ(ReadFile(log), "kept");
    }
}

// The hint log says once why it cannot write its file, not at each event.
TEST(FileWrite, TheHintLogSaysOnceWhyItRefusesItsFile) {
    const ScratchDir dir("file_write");
    const ScratchDir away("file_write_away");
    const std::string log = dir.file("hint.log"), elsewhere = away.file("target");
    const std::string said = dir.file("said");
    ASSERT_TRUE(WriteFile(elsewhere, "kept") && link(elsewhere.c_str(), log.c_str()) == 0);
    // A child process: the log's name is read once a process.
    EXPECT_EQ(AsUser(-1,
                     [&] {
                         const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                         if (err < 0 || dup2(err, 2) < 0) return std::string("no stderr");
                         setenv(hintlog::kLogVariable, log.c_str(), 1);
                         hintlog::Line("start %d %.3f", 1, 0.5);
                         hintlog::Line("idle %d", 1);
                         return std::string();
                     }),
              "");
    EXPECT_EQ(ReadFile(said),
              "ORVEN_HINT_LOG " + log + ": a file with other names too (a hard link)\n");
    EXPECT_EQ(ReadFile(elsewhere), "kept");
}

TEST(FileWrite, ANewFileHasTheModeACreatedFileHas) {
    const ScratchDir dir("file_write");
    const mode_t old = umask(027);
    const std::string whole = dir.file("whole"), log = dir.file("log");
    EXPECT_TRUE(ReplaceFile(whole.c_str(), "x"));
    const Result<int> fd = OpenForAppend(log.c_str());
    umask(old);
    ASSERT_TRUE(fd) << Said(fd);
    close(*fd);
    EXPECT_EQ(Lstat(whole).st_mode & 07777, 0640u);
    EXPECT_EQ(Lstat(log).st_mode & 07777, 0640u);
    // An append adds to what the file holds.
    WriteFile(log, "one\n");
    const Result<int> again = OpenForAppend(log.c_str());
    ASSERT_TRUE(again) << Said(again);
    EXPECT_EQ(write(*again, "two\n", 4), 4);
    close(*again);
    EXPECT_EQ(ReadFile(log), "one\ntwo\n");
}

// A file written over one of ours has its permission bits, whatever the
// umask would give a created file.
TEST(FileWrite, AReplacedFileKeepsItsMode) {
    const mode_t old = umask(022);
    for (const mode_t mode : {0600, 0640, 0750}) {
        SCOPED_TRACE(mode);
        const ScratchDir dir("file_write");
        const std::string whole = dir.file("state.dat"), log = dir.file("tamsel.log");
        ASSERT_TRUE(WriteFile(whole, "old") && WriteFile(log, "old"));
        ASSERT_EQ(chmod(whole.c_str(), mode) | chmod(log.c_str(), mode), 0);
        const Result<void> written = ReplaceFile(whole.c_str(), "NoxelUp");
        EXPECT_TRUE(written) << Said(written);
        const Result<int> fd = CreateReplacing(log.c_str());
        EXPECT_TRUE(fd) << Said(fd);
        if (fd) close(*fd);
        EXPECT_EQ(ReadFile(whole), "NoxelUp");
        EXPECT_EQ(ReadFile(log), "");
        EXPECT_EQ(Lstat(whole).st_mode & 07777, mode);
        EXPECT_EQ(Lstat(log).st_mode & 07777, mode);
    }
    umask(old);
}

// In a folder that every user may write, no writer run as another user
// replaces, removes or appends to a file of the folder's owner: in a sticky
// folder the rename would fail, in the others it would succeed. Each
// refuses with the reason and leaves the file and the folder as they were.
TEST(FileWrite, AnotherUsersFileIsNeverReplacedOrAppendedTo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
    for (const mode_t folder : {01777, 0777, 0733}) {
        SCOPED_TRACE(folder);
        const ScratchDir dir("file_write", ScratchDir::kStay, ScratchDir::kEveryUser);
        ASSERT_EQ(chmod(dir.path().c_str(), folder), 0);
        const std::string name = dir.file("NoxelState.dat");
        ASSERT_TRUE(WriteFile(name, "theirs"));
        ASSERT_EQ(chmod(name.c_str(), 0666), 0);
        const std::string refused = "another user's file (uid 0) is at the name";
        EXPECT_EQ(AsUser(kOtherUser, [&] { return WhatEachWriterSays(name); }),
                  refused + "\n" + refused + "\n" + refused);
        EXPECT_EQ(ReadFile(name), "theirs");
        EXPECT_EQ(Lstat(name).st_uid, 0u);
        EXPECT_EQ(Others(dir, {"NoxelState.dat"}), std::vector<std::string>{});
    }
}

TEST(FileWrite, AFolderAtTheNameIsRefusedWithTheReason) {
    const ScratchDir dir("file_write");
    const std::string name = dir.file("NoxelState.dat");
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    ASSERT_TRUE(WriteFile(name + "/inside", "kept"));
    EXPECT_EQ(WhatEachWriterSays(name),
              "a folder is at the name\na folder is at the name\nnot a regular file");
    EXPECT_EQ(ReadFile(name + "/inside"), "kept");
    EXPECT_EQ(Others(dir, {"NoxelState.dat"}), std::vector<std::string>{});
}

// A folder the writer may not write: each writer says so and makes nothing.
TEST(FileWrite, AFolderThatCannotBeWrittenIsRefusedWithTheReason) {
    // Root writes any folder: it writes as another user.
    const int user = geteuid() == 0 ? kOtherUser : -1;
    const ScratchDir dir("file_write", ScratchDir::kStay, ScratchDir::kEveryUser);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const std::string name = dir.file("NoxelState.dat");
    const std::string said = AsUser(user, [&] { return WhatEachWriterSays(name); });
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(said,
              "cannot create a file beside it: Permission denied\n"
              "cannot create a file beside it: Permission denied\n"
              "Permission denied");
    EXPECT_EQ(Others(dir, {}), std::vector<std::string>{});
}

// The names the writers' new files get: the first one taken, then one
// free; or always the taken one.
constexpr const char* kTakenSuffix = ".new00000000000ba5e1";
std::atomic<int> g_names{0};
uint64_t TakenThenFree() { return g_names++ == 0 ? 0xba5e1 : 0xf4ee; }
uint64_t AlwaysTaken() { return 0xba5e1; }

// Sets the writers' source of names while it lasts.
struct NamesFrom {
    explicit NamesFrom(NewNameSource source) : before(SetNewNameSource(source)) {}
    ~NamesFrom() { SetNewNameSource(before); }
    NewNameSource before;
};

// A name a new file would take that already holds something: the writer
// neither follows nor opens it, takes another name, and leaves it be; with
// every name it tries taken it says so and leaves the file it would replace.
TEST(FileWrite, ATakenNameForTheNewFileIsPassedOver) {
    const NamesFrom names(TakenThenFree);
    for (const Planted& p : PlantedKinds()) {
        SCOPED_TRACE(p.what);
        const ScratchDir dir("file_write");
        const ScratchDir away("file_write_away");
        const std::string whole = dir.file("state.dat"), taken = whole + kTakenSuffix;
        const std::string elsewhere = away.file("target");
        ASSERT_TRUE(p.plant(taken, elsewhere));
        const bool target = Exists(elsewhere);
        const mode_t plantedType = Lstat(taken).st_mode & S_IFMT;
        TestLimit bound("the writes", 10000);
        g_names = 0;
        const Result<void> written = ReplaceFile(whole.c_str(), "NoxelUp");
        EXPECT_TRUE(written) << Said(written);
        EXPECT_EQ(g_names, 2);  // the taken name was tried, then another
        EXPECT_EQ(ReadFile(whole), "NoxelUp");
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
        EXPECT_EQ(Lstat(taken).st_mode & S_IFMT, plantedType);
        {
            const NamesFrom allTaken(AlwaysTaken);
            EXPECT_EQ(WhatEachWriterSays(whole),
                      "cannot create a file beside it: File exists\n"
                      "cannot create a file beside it: File exists\ndone");
        }
        EXPECT_EQ(ReadFile(whole), "NoxelUp");
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
        EXPECT_EQ(Others(dir, {"state.dat"}),
                  std::vector<std::string>{"state.dat.new00000000000ba5e1"});
    }
}

// On a full file system a whole file is not written: the earlier file stays
// and nothing is left beside it.
TEST(FileWrite, AFullFileSystemLeavesTheEarlierFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
    const ScratchDir dir("file_write");
    const std::string said = AsUser(-1, [&]() -> std::string {
        // Mounted in the child's own namespace, gone with it.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=8k") != 0)
            return std::string("no mount: ") + std::strerror(errno);
        const std::string whole = dir.file("NoxelState.dat"), fill = dir.file("fill");
        if (!WriteFile(whole, "old")) return "cannot write the earlier file";
        const int fd = open(fill.c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string page(4096, 'x');
        while (fd >= 0 && write(fd, page.data(), page.size()) > 0) {}
        if (fd < 0 || errno != ENOSPC) return "cannot fill it";
        close(fd);
        const Result<void> written = ReplaceFile(whole.c_str(), "NoxelUp");
        std::string report = (written ? "written" : Said(written)) + "|" + ReadFile(whole) + "|";
        for (const std::string& other : Others(dir.path(), {"NoxelState.dat", "fill"}))
            report += other + " ";
        return report;
    });
    if (said.rfind("no mount", 0) == 0) GTEST_SKIP() << said;
    EXPECT_EQ(said, "cannot write: No space left on device|old|");
}

// What a writer killed before its rename leaves (NAME.new and 16 hex
// digits, a regular file of this user that no live writer holds locked)
// is removed once the next write of the name succeeds; anything else stays.
TEST(FileWrite, AWriteRemovesWhatKilledWritersOfTheNameLeft) {
    using Writer = bool (*)(const std::string&);
    const std::pair<const char*, Writer> writers[] = {
        {"whole file",
         [](const std::string& path) { return bool(ReplaceFile(path.c_str(), "NoxelUp")); }},
        {"file made to be written",
         [](const std::string& path) {
             const Result<int> fd = CreateReplacing(path.c_str());
             return fd && close(*fd) == 0;
         }},
    };
    for (const auto& [what, writeName] : writers) {
        SCOPED_TRACE(what);
        const ScratchDir dir("file_write");
        const ScratchDir away("file_write_away");
        const std::string whole = dir.file("state.dat"), elsewhere = away.file("target");
        const std::string left = "state.dat.new0123456789abcdef",
                          held = "state.dat.new00000000deadbeef",
                          theirs = "state.dat.new00000000000f00d5";
        const std::vector<std::string> stay = {
            "other.dat.new0123456789abcdef",  // another name's
            "state.dat.new0123456789",  // too short
            "state.dat.new0123456789ABCDEF",  // not as written
            "state.dat.new0123456789abcdef0",  // too long
        };
        ASSERT_TRUE(WriteFile(dir.file(left), "part") && WriteFile(dir.file(held), "part"));
        for (const std::string& s : stay) ASSERT_TRUE(WriteFile(dir.file(s), "part"));
        const std::string link = "state.dat.new1111111111111111";
        ASSERT_TRUE(WriteFile(elsewhere, "kept") &&
                    symlink(elsewhere.c_str(), dir.file(link).c_str()) == 0);
        std::vector<std::string> kept = stay;
        kept.push_back(link);
        if (geteuid() == 0) {
            ASSERT_TRUE(WriteFile(dir.file(theirs), "part"));
            ASSERT_EQ(chown(dir.file(theirs).c_str(), kOtherUser, kOtherUser), 0);
            kept.push_back(theirs);
        }
        std::sort(kept.begin(), kept.end());
        // A live writer's new file: locked as the writer locks it.
        const int writing = open(dir.file(held).c_str(), O_WRONLY);
        ASSERT_GE(writing, 0);
        ASSERT_EQ(flock(writing, LOCK_EX | LOCK_NB), 0);

        ASSERT_TRUE(writeName(whole));
        std::vector<std::string> keptAndHeld = kept;
        keptAndHeld.push_back(held);
        std::sort(keptAndHeld.begin(), keptAndHeld.end());
        EXPECT_EQ(Others(dir, {"state.dat"}), keptAndHeld);
        EXPECT_EQ(ReadFile(dir.file(held)), "part");
        EXPECT_EQ(ReadFile(elsewhere), "kept");

        close(writing);  // the writer is gone
        ASSERT_TRUE(writeName(whole));
        EXPECT_EQ(Others(dir, {"state.dat"}), kept);
    }
}

// Writers of one name at once: each one's new file is its own until its
// rename, never taken for a left-over by the other, so every write succeeds
// and nothing is left beside the name.
TEST(FileWrite, WritersOfOneNameAtOnceEachSucceed) {
    const ScratchDir dir("file_write");
    const std::string whole = dir.file("NoxelState.dat");
    TestLimit bound("the writes", 60000);
    std::atomic<int> failures{0};
    std::string why;
    auto writes = [&](const char* text) {
        for (int i = 0; i < 500; ++i) {
            const Result<void> written = ReplaceFile(whole.c_str(), text);
            if (!written && failures++ == 0) why = Said(written);
        }
    };
    std::thread one(writes, "NoxelUp"), two(writes, "NoxelDown");
    one.join();
    two.join();
    EXPECT_EQ(failures, 0) << why;
    const std::string last = ReadFile(whole);
    EXPECT_TRUE(last == "NoxelUp" || last == "NoxelDown") << last;
    EXPECT_EQ(Others(dir, {"NoxelState.dat"}), std::vector<std::string>{});
}

// The speech log appends through the writer: a link planted at its name is
// not written through and a FIFO is not waited on; each says why.
TEST(FileWrite, TheSpeechLogRefusesWhatWasPlantedAtItsName) {
    const ScratchDir dir("file_write");
    const ScratchDir away("file_write_away");
    const std::string log = dir.file("speech.log"), elsewhere = away.file("target");
    setenv("ORVEN_SPEECH", "off", 1);
    setenv("ORVEN_SPEECH_LOG", log.c_str(), 1);
    speech::Init();
    for (const Planted& p : PlantedKinds()) {
        SCOPED_TRACE(p.what);
        std::filesystem::remove(log);
        std::filesystem::remove(elsewhere);
        const bool target = p.plant(log, elsewhere) && Exists(elsewhere);
        TestLimit bound("the spoken line", 10000);
        Doing step(std::string("speaking with a ") + p.what + " at the log");
        ::testing::internal::CaptureStderr();
        speech::Speak(1, "HOLD");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "ORVEN_SPEECH_LOG " + log + ": " + AppendWhy(p) + "\n");
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
    }
    std::filesystem::remove(log);
    speech::Speak(2, "GO");
    EXPECT_EQ(ReadFile(log), "2\tGO\n");
}

// A line the log takes only in part (the file may grow no further) is
// named as such, not by an errno no call set.
TEST(FileWrite, TheSpeechLogNamesALineWrittenOnlyInPart) {
    const ScratchDir dir("file_write");
    const std::string log = dir.file("speech.log"), said = dir.file("said");
    constexpr int kRoom = 3;  // bytes the file may still grow by
    const std::string before(1000, 'x');
    ASSERT_TRUE(WriteFile(log, before));
    // A child process: the file size limit is a process's.
    EXPECT_EQ(AsUser(-1,
                     [&] {
                         const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                         if (err < 0 || dup2(err, 2) < 0) return std::string("no stderr");
                         signal(SIGXFSZ, SIG_IGN);
                         const rlimit size{before.size() + kRoom, before.size() + kRoom};
                         if (setrlimit(RLIMIT_FSIZE, &size) != 0) return std::string("no limit");
                         setenv("ORVEN_SPEECH", "off", 1);
                         setenv("ORVEN_SPEECH_LOG", log.c_str(), 1);
                         speech::Init();
                         speech::Speak(1, "HOLD");
                         return std::string();
                     }),
              "");
    EXPECT_EQ(ReadFile(said), "ORVEN_SPEECH_LOG " + log +
                                  ": only 3 of 7 bytes of the line written (the file can grow no "
                                  "further)\n");
    EXPECT_EQ(ReadFile(log), before + "1\tH");
}

}  // namespace

}  // namespace orven::testing
