// The writer of files by name: whatever is planted at the name (a link to a
// file elsewhere, a FIFO, another user's file) is never written through or
// waited on, and a refusal says why; the speech log goes through it.
#include "FileWrite.h"
#include "ScratchDir.h"
#include "Speech.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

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
std::vector<std::string> Others(const ScratchDir& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) out.push_back(name);
    }
    return out;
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
        std::string why = "untouched";
        ASSERT_TRUE(ReplaceFile(whole.c_str(), "NoxelUp", &why)) << why;
        EXPECT_EQ(why, "untouched");
        EXPECT_TRUE(IsRegularFile(whole));
        EXPECT_EQ(ReadFile(whole), "NoxelUp");
        EXPECT_EQ(OpenForAppend(log.c_str(), &why), -1);
        EXPECT_EQ(why, AppendWhy(p));
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
        EXPECT_EQ(Others(dir, {"state.dat", "speech.log"}), std::vector<std::string>{});
    }
}

TEST(FileWrite, ANewFileHasTheModeACreatedFileHas) {
    const ScratchDir dir("file_write");
    const mode_t old = umask(027);
    const std::string whole = dir.file("whole"), log = dir.file("log");
    EXPECT_TRUE(ReplaceFile(whole.c_str(), "x"));
    const int fd = OpenForAppend(log.c_str());
    umask(old);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(Lstat(whole).st_mode & 07777, 0640u);
    EXPECT_EQ(Lstat(log).st_mode & 07777, 0640u);
    // An append adds to what the file holds.
    WriteFile(log, "one\n");
    const int again = OpenForAppend(log.c_str());
    ASSERT_GE(again, 0);
    EXPECT_EQ(write(again, "two\n", 4), 4);
    close(again);
    EXPECT_EQ(ReadFile(log), "one\ntwo\n");
}

// In a sticky folder that every user may write, a file of the folder's
// owner cannot be replaced by another user: the writer, run as that user,
// refuses with the reason and leaves the file and the folder as they were.
TEST(FileWrite, AnotherUsersFileInAStickyFolderIsRefusedWithTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const ScratchDir dir("file_write", ScratchDir::kStay, ScratchDir::kEveryUser);
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const std::string name = dir.file("NoxelState.dat");
    ASSERT_TRUE(WriteFile(name, "theirs"));
    ASSERT_EQ(chmod(name.c_str(), 0644), 0);

    // The child writes as nobody and sends back each result's reason.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
        std::string whole, created, appended;
        const bool wrote = ReplaceFile(name.c_str(), "NoxelUp", &whole);
        const int fd = CreateReplacing(name.c_str(), &created);
        const int log = OpenForAppend(name.c_str(), &appended);
        const std::string report = whole + "\n" + created + "\n" + appended + "\n";
        (void)!write(out[1], report.data(), report.size());
        _exit(wrote || fd >= 0 || log >= 0 ? 1 : 0);
    }
    close(out[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << report;
    const std::string refused =
        "another user's file (uid 0) is at the name and this folder lets only its owner "
        "replace it";
    EXPECT_EQ(report, refused + "\n" + refused + "\nPermission denied\n");
    EXPECT_EQ(ReadFile(name), "theirs");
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

}  // namespace

}  // namespace orven::testing
