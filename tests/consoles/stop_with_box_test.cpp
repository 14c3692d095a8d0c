// A stop signal (SIGTERM, SIGINT, SIGHUP as the terminal closes) ends the
// program and its relays with status 0 while a box waits for the operator,
// as it does without one: the External Tank's warning box, the box of a
// cockpit picture that cannot be loaded, and no box but a console. The real
// program with its relays and the emulated model host.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace orven::testing {

namespace {

using namespace consoles;
using namespace std::chrono_literals;

struct BoxCase {
    const char* name;
    const char* address;
    int signal;
    MainRow row;
    const char* window;  // the box, or the console, open when the signal comes
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class StopWithABoxOpen : public ::testing::TestWithParam<BoxCase> {};

TEST_P(StopWithABoxOpen, EndsTheProgramAndItsRelaysWithStatusZero) {
    const BoxCase& c = GetParam();
    ConsoleRun r(c.address, 1280, 1024);
    // A cut cockpit picture: the ECLSS pane's box.
    ASSERT_NO_FATAL_FAILURE(r.StartUp([](const std::string& work) {
        std::filesystem::resize_file(work + "/Data/Eclss/SKR-Cockpit_1024x1280.bmp", 100000);
    }));
    const HeldProcess noxel = r.run.Relay("Noxel"), pilvar = r.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.held()) << noxel.why();
    ASSERT_TRUE(pilvar.held()) << pilvar.why();

    // The window shows; a box is left unanswered.
    r.ModelConnect(c.row);
    ASSERT_TRUE(r.run.WaitForOutput("SERVER IP ADDRESS = " + std::string(c.address), 30))
        << r.run.Output();
    r.Display(c.row);
    WindowGeometry open;
    ASSERT_TRUE(r.WaitShown(c.window, open, 60s)) << r.run.Output();

    const size_t from = r.run.Output().size();
    ASSERT_TRUE(r.run.program.Signal(c.signal));
    // Stopping the relays takes up to a second each; the sanitizer build's
    // leak check at the end some more. The fault waited for the box.
    EXPECT_EQ(r.run.WaitExit(20), 0) << r.run.Output();
    EXPECT_FALSE(noxel.running());
    EXPECT_FALSE(pilvar.running());
    std::string missing;
    EXPECT_TRUE(InOrder(r.run.Output().substr(from),
                        {" ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "}, &missing))
        << missing << "\n"
        << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, StopWithABoxOpen,
    ::testing::Values(BoxCase{"TermTankWarning", "127.0.8.21", SIGTERM, kExtTank, "ORVEN WARNING"},
                      BoxCase{"IntTankWarning", "127.0.8.22", SIGINT, kExtTank, "ORVEN WARNING"},
                      BoxCase{"TermBitmapError", "127.0.8.23", SIGTERM, kEclss,
                              "Bitmap Load Error"},
                      BoxCase{"HupTankWarning", "127.0.0.245", SIGHUP, kExtTank, "ORVEN WARNING"},
                      BoxCase{"HupTorq1", "127.0.0.246", SIGHUP, kTorq1, "TORQ 1 Subsystem"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
