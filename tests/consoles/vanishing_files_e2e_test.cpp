// Files that go away during a session, in the real program with the real
// relays against the emulated model host: a labelling file away for a
// moment (an editor's save, a copy, a refresh of the folder) leaves the
// console drawing with the labels it had; the working directory removed is
// named on the status console, which stays, and the trainer then ends the
// usual way.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace consoletest;

constexpr const char* kLabels = "Data/TORQ/TorqModelLabelingData.dat";
constexpr const char* kTitle = "TORQ 1 Subsystem";

// The relays, known by their PIDs while the working directory holds them.
struct Relays {
    pid_t noxel, pilvar;
    explicit Relays(ConsoleRun& r)
        : noxel(r.run.RelayPid("Noxel")), pilvar(r.run.RelayPid("Pilvar")) {}
    bool Alive() const { return orven::testing::Alive(noxel) && orven::testing::Alive(pilvar); }
    bool Gone() const { return !orven::testing::Alive(noxel) && !orven::testing::Alive(pilvar); }
};

bool Ended(ConsoleRun& r) { return !orven::testing::Alive(r.run.program.pid()); }

TEST(VanishingFile, LabellingFileAwayForASecondKeepsTheSessionRunning) {
    ConsoleRun r("127.0.14.1", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry g;
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 60s));
    const Relays relays(r);

    const std::string file = r.run.work.file(kLabels);
    const std::string away = file + ".away";
    ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
    // The absence is the fixture: one second, during which the pane draws.
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);

    // Ten seconds on, the trainer, its console and both relays still run.
    EXPECT_FALSE(WaitForS([&] { return Ended(r) || !relays.Alive(); }, 10s)) << r.run.Output();
    EXPECT_EQ(r.CountWindows(kTitle), 1) << r.run.Output();
    EXPECT_TRUE(relays.Alive());
    EXPECT_TRUE(r.WaitDrawn(g, 30s));
    EXPECT_EQ(r.run.Output().find("CANNOT OPEN"), std::string::npos) << r.run.Output();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

TEST(VanishingFile, WorkingDirectoryRemovedIsNamedAndTheTrainerEndsAsUsual) {
    ConsoleRun r("127.0.14.2", 1280, 1024);
    // The program's output outlives its working directory.
    const orven::testing::ScratchDir kept("orven-out");
    r.run.outputFile = kept.file("orven.out");
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry g;
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 60s));
    const Relays relays(r);

    std::error_code ec;
    std::filesystem::remove_all(r.run.dir, ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string line = " THE WORKING DIRECTORY " + r.run.dir + " HAS BEEN REMOVED";
    ASSERT_TRUE(r.run.WaitForOutput(line, 60)) << r.run.Output();
    // The status console comes over the console, and stays while the
    // trainer runs on.
    WindowGeometry status;
    ASSERT_TRUE(r.run.FindWindow(kStatusTitle, status));
    auto inFront = [&] {
        const std::vector<ScreenReader::Window> shown = r.ShownWindows();
        const int torq = StackedAt(shown, g), list = StackedAt(shown, status);
        return torq >= 0 && torq < list;
    };
    EXPECT_TRUE(WaitForS(inFront, 10s)) << "the status console is not over TORQ 1";
    EXPECT_FALSE(WaitForS([&] { return Ended(r) || !inFront(); }, 5s)) << r.run.Output();
    orven::testing::ScreenShot(r.run.x.display(), kept.file("working_directory_removed.png"));

    // A console opened now finds no file: it opens without labels.
    WindowGeometry t2;
    EXPECT_TRUE(r.Open(kTorq2, "TORQ 2 Subsystem", t2)) << r.run.Output();
    EXPECT_TRUE(r.WaitDrawn(t2, 60s));

    ASSERT_TRUE(r.run.program.Signal(SIGTERM));
    EXPECT_EQ(r.run.WaitExit(30), 0) << r.run.Output();
    EXPECT_TRUE(WaitForS([&] { return relays.Gone(); }, 30s));
}

}  // namespace
