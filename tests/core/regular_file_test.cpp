// The reader of files by name gives a failure its caller can ask: nothing
// at the name (a missing file or folder on its way) is told apart from
// what stands there and is no regular file, and from every other error,
// each with the words the status lines show. A result asked for what it
// does not hold ends the process with a line, whichever way it is misused.
#include "RegularFile.h"
#include "ScratchDir.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

struct Case {
    const char* what;
    bool (*make)(const ScratchDir& dir);  // puts it at "name"
    const char* name;  // read, under the folder
    bool missing;
    bool notRegular;
    const char* words;
};

const Case kCases[] = {
    {"nothing at the name", [](const ScratchDir&) { return true; }, "name", true, false,
     "No such file or directory"},
    {"no folder on its way", [](const ScratchDir&) { return true; }, "away/name", true, false,
     "No such file or directory"},
    {"a FIFO", [](const ScratchDir& d) { return mkfifo(d.file("name").c_str(), 0600) == 0; },
     "name", false, true, "not a regular file"},
    {"a folder", [](const ScratchDir& d) { return mkdir(d.file("name").c_str(), 0700) == 0; },
     "name", false, true, "not a regular file"},
    {"a file on its way", [](const ScratchDir& d) { return WriteFile(d.file("name"), "x"); },
     "name/inside", false, false, "Not a directory"},
};

TEST(RegularFile, AFailureSaysWhetherTheFileIsMissing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir("regular_file");
        ASSERT_TRUE(c.make(dir));
        const std::string path = dir.file(c.name);
        TestLimit bound("the reads", 10000);
        const Result<int> opened = OpenRegularFile(path.c_str());
        if (opened) close(*opened);
        const Result<std::string> read = ReadRegularFile(path.c_str(), 16);
        ASSERT_FALSE(opened);
        ASSERT_FALSE(read);
        for (const Failure& f : {opened.failure(), read.failure()}) {
            EXPECT_EQ(f.Missing(), c.missing);
            EXPECT_EQ(f.NotRegularFile(), c.notRegular);
            EXPECT_EQ(f.Words(), c.words);
        }
    }
}

// Each misuse, of a value result and of a done-or-not one, aborts with the
// same kind of line, in the release build as in the sanitizer build.
TEST(ResultDeathTest, AskedForWhatItDoesNotHoldItAbortsWithALine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Result<std::vector<int>> value(std::vector<int>{7});
    const Result<std::vector<int>> failed(Failure::System(ENOENT));
    const Result<void> done;
    const Result<void> notDone(Failure::Of(Failure::Kind::kFolder));
    ASSERT_TRUE(value && done && !failed && !notDone);
    const char* const kValueOfFailure =
        "Result misused: the value of a result that holds a failure";
    EXPECT_DEATH((void)(*failed).size(), kValueOfFailure);
    EXPECT_DEATH((void)failed->size(), kValueOfFailure);
    EXPECT_DEATH((void)value.failure().Words(),
                 "Result misused: the failure of a result that holds its value");
    EXPECT_DEATH((void)done.failure().Words(),
                 "Result misused: the failure of a result that was done");
    // Asked for what they hold, they give it.
    EXPECT_EQ(value->front(), 7);
    EXPECT_TRUE(failed.failure().Missing());
    EXPECT_EQ(notDone.failure().Words(), "a folder is at the name");
}

}  // namespace

}  // namespace orven::testing
