// The real console program under Xvfb with the real relays against the
// emulated model host serving the generated model: a full start-up, Model
// Connect attaching the relays' segments, and closing the main window, which
// stops both relays.
#include "ModelHostProcess.h"
#include "OrvenRun.h"
#include "RelayTestKit.h"
#include "StartupLines.h"
#include "SystemFacts.h"
#include "TestSocket.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace orven::testing {

namespace {

const std::string kSample = ORVEN_SAMPLE_DIR;
const char* kAddress = "127.0.0.91";

TEST(OrvenWithRelays, StartsConnectsToTheModelAndStopsTheRelaysWhenClosed) {
    AddressLock lock(kAddress);
    ModelHostProcess host(kAddress, {}, kSample + "/SkyraneModel.def");
    ASSERT_TRUE(host.ok()) << host.error();

    OrvenRun run(1280, 1024, ORVEN_BIN_DIR, {kRealStartupPace});
    std::filesystem::copy(kSample, run.work.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(run.work.writeAddress(kAddress));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 120)) << run.Output();
    std::string missing;
    EXPECT_TRUE(InOrder(run.Output(), kStartupLines, &missing)) << missing << "\n" << run.Output();

    const HeldProcess noxel = run.FindRelay("Noxel"), pilvar = run.FindRelay("Pilvar");
    ASSERT_TRUE(noxel.running()) << noxel.why();
    ASSERT_TRUE(pilvar.running()) << pilvar.why();
    // Noxel registered the model's variables with the model host.
    EXPECT_TRUE(host.waitForLog("IMAGUI", 5000)) << host.log();

    WindowGeometry main;
    ASSERT_TRUE(run.FindWindow("", main));
    run.Click(main.x + 30, main.y + 535);  // Model Connect TORQ 1
    ASSERT_TRUE(run.WaitForOutput("SERVER IP ADDRESS = " + std::string(kAddress), 20))
        << run.Output();
    // The attach waits for the server's ready flag.
    ASSERT_TRUE(run.WaitForConnected(
        run.work.file(relays::SegmentFile(kAddress, NAME_DIRECTORY_SEGMENT)), 60))
        << run.Output();
    EXPECT_EQ(run.Output().find("UNABLE TO CONNECT"), std::string::npos) << run.Output();
    EXPECT_EQ(run.Output().find("NOT READY"), std::string::npos) << run.Output();
    EXPECT_TRUE(run.Screenshot("model_connected_with_relays"));
    // Connecting leaves the relays running.
    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());

    EXPECT_TRUE(run.CloseBox(main));
    // Stopping both relays and the sanitizer's leak check at exit take most
    // of a minute on a loaded machine.
    EXPECT_EQ(run.WaitExit(120), 0) << run.Output();
    EXPECT_TRUE(
        InOrder(run.Output(), {" ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "}, &missing));
    EXPECT_TRUE(WaitFor([&] { return !noxel.running() && !pilvar.running(); }, 5000, 50));
    // The model host saw the data link go when Noxel ended.
    EXPECT_NE(host.log().find("CLOSED"), std::string::npos) << host.log();
}

// Processes that connect to the console's mark as fast as they can, from
// before the console starts, neither stall its start-up (the relays look at
// the mark) nor its event loop: it starts and ends as it does alone.
TEST(OrvenWithRelays, StartsAndEndsUnderAFloodOfLooksAtItsMark) {
    const char* address = "127.0.0.92";
    AddressLock lock(address);
    ModelHostProcess host(address, {}, kSample + "/SkyraneModel.def");
    ASSERT_TRUE(host.ok()) << host.error();
    OrvenRun run(1280, 1024, ORVEN_BIN_DIR, {kShortStartupSteps});
    std::filesystem::copy(kSample, run.work.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(run.work.writeAddress(address));
    const std::string mark = run.work.file(CONSOLE_MARK_FILE);
    std::vector<ChildProcess> flood = FloodUnixSocket(mark, 2);
    for (ChildProcess& child : flood) ASSERT_TRUE(child.started());
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 120)) << run.Output();
    WindowGeometry main;
    ASSERT_TRUE(run.FindWindow("", main));
    EXPECT_TRUE(run.CloseBox(main));
    EXPECT_EQ(run.WaitExit(120), 0) << run.Output();
    for (ChildProcess& child : flood) EXPECT_TRUE(child.Signal(SIGKILL));
}

}  // namespace

}  // namespace orven::testing
