// The reader of files by name gives a failure its caller can ask: nothing
// at the name (a missing file or folder on its way) is told apart from
// what stands there and is no regular file, and from every other error,
// each with the words the status lines show.
#include "RegularFile.h"
#include "ScratchDir.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

}  // namespace

}  // namespace orven::testing
