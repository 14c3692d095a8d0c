// TamselTest, the library's self-check, run as a program in a scratch folder:
// its sections in order, every check line 1, status 0, nothing left behind,
// and the held segment that a run with an argument leaves for the next run.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ScratchDir.h"

namespace orven::testing {

namespace {

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The lines that carry results: each must read exactly so.
const char* const kResults[] = {
    "bswap_double 1",
    "bswap_int 1",
    "SToU 1",
    "CToU 1",
    "nsec_sleep 10ms=1",
    "null test 1",
    "minus one test 1",
    "zero test 1 1 1 1",
    "rotate five files test 1 1 1 1 1 1 1 1 1 1 r1 r1 r1 r1 r1 ",
    "SetupSigHandler = 1",
    "QRXIFSwap 1",
    "socket initialization = 1",
    "GetAddressByName 1 1",
    "LoadModel 1",
    "KillModel 1",
    "GetRunningModels 1",
    "GetProcedureTable 1",
    "GetNameTable 1",
    "GetAvailableTargets 1",
    "FindRealIndexByName 1",
    "FindDVSIndexByName 1",
    "AuthenticateUser 1",
    "WaitForChanges 1",
    "RegisterName 1",
    "SendCommand 1",
    "ConnectToHubrin 1",
    "ConnectToQRX 1",
    "ShmAttachEnv 1",
    "ShmFileGen 1",
    "ShmRemoveP 1",
    "ShmZeroP 1",
    "ShmDetachP 1",
    "ShmAttachP 1",
    "shm_open2 NULL check 1",
    "shm_unlink2 NULL check 1",
    "shm_munmap NULL check 1",
    "shm_close NULL check 1",
    "shm_mmap NULL check 1",
    "shm_fstat NULL check 1",
    "shm_open2 creat 1",
    "fstat: 1",
    "shm_mmap 1 shm_munmap 1",
    "shm_munmap twice 1",
    "shm_unlink2 1",
    "shm_unlink2: 0",
    "shm_open2 after delete 1",
    "shm_open2: creating 30 segments 1",
    "shm_unlink2: deleting 30 segments 1",
    "ShmFileGen: 1",
};

const char* const kSections[] = {
    "bswap",
    "StringTools",
    "TimingTools",
    "UseridTools",
    "RotateLog",
    "SignalTools",
    "QRXIFTools",
    "PrintModelInfo",
    "SockTools",
    "LoadModel",
    "KillModel",
    "GetRunningModels",
    "GetProcedureTable",
    "GetNameTable",
    "GetAvailableTargets",
    "FindRealIndexByName",
    "FindDVSIndexByName",
    "AuthenticateUser",
    "WaitForChanges",
    "RegisterName",
    "SendCommand",
    "ConnectToHubrin",
    "QRXIFTools",
    "ConnectToQRX",
    "ShmToolsPOSIX--NULL arg tests & gethrtime",
    "shm system interface",
    "ShmToolsPOSIX",
};

// Checks one run's output; the gethrtime line may read 0 on a busy machine
// (its bound is 80 us around a 1 ms sleep), but reads a digit.
void ExpectAllPassed(const std::string& out) {
    const std::vector<std::string> lines = Lines(out);
    size_t at = 0;
    for (const char* want : kResults) {
        bool found = false;
        for (const auto& l : lines) found = found || l == want;
        EXPECT_TRUE(found) << "no line \"" << want << "\"";
    }
    for (const char* section : kSections) {
        const std::string banner = std::string(27, '-') + section;
        size_t i = at;
        while (i < lines.size() && lines[i] != banner) ++i;
        EXPECT_LT(i, lines.size()) << "banner " << section << " missing or out of order";
        if (i < lines.size()) at = i + 1;
    }
    bool timed = false;
    for (const auto& l : lines) timed = timed || l == "gethrtime: 1" || l == "gethrtime: 0";
    EXPECT_TRUE(timed);
    EXPECT_NE(out.find("255.500000 byte-reversed "), std::string::npos);
}

TEST(SelfCheck, EveryCheckPassesAndNothingIsLeft) {
    ScratchDir dir("tamseltest");
    Launch run({BinPath("TamselTest")});
    run.cwd = dir.path();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const auto r = RunToEnd(run, 60000);
        EXPECT_EQ(r.status, 0) << r.output;
        ExpectAllPassed(r.output);
        // Without a held segment from a run with an argument.
        EXPECT_NE(r.output.find("shm_open2 cross-process, may need to recreate after reboot\n"),
                  std::string::npos);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{}) << r.output;
    }
}

// With an argument it creates segment 6666 and holds it; a run meanwhile
// opens it across processes.
TEST(SelfCheck, HeldSegmentIsOpenedAcrossProcesses) {
    ScratchDir dir("tamseltest");
    Launch hold({BinPath("TamselTest"), "hold"});
    hold.cwd = dir.path();
    hold.output = dir.file("hold.out");
    ChildProcess holder(hold);
    ASSERT_TRUE(WaitFor(
        [&] { return ReadFile(hold.output).find("shm_open2 creat 1\n") != std::string::npos; },
        10000))
        << ReadFile(hold.output);
    EXPECT_EQ(ReadFile(hold.output),
              "Creating shared memory segment after reboot\nshm_open2 creat 1\n");

    Launch run({BinPath("TamselTest")});
    run.cwd = dir.path();
    const auto r = RunToEnd(run, 60000);
    EXPECT_EQ(r.status, 0);
    ExpectAllPassed(r.output);
    EXPECT_EQ(r.output.find("cross-process"), std::string::npos);
    holder.stop();
    // Only the held segment's file stays, with the holder's output.
    auto left = Entries(dir.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"X666", "hold.out"}));
}

}  // namespace

}  // namespace orven::testing
