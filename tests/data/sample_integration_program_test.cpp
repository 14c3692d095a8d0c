// The real program's INTEGRATION console on the sample model: a chamber
// pressure set past its LCC's limit turns the LCC's read-out to FAIL (black
// on red), set back inside to GOOD (green on black); nothing sets the LCC
// itself.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

// LCC_T1_PC: its output at (210, 85, 60, 22) of the design; a pixel right
// of its text shows the background.
constexpr int kLccX = 210 + 50, kLccY = 85 + 11;

TEST(SampleIntegrationProgram, AnLccReadOutFollowsItsMeasurement) {
    ConsoleRun m("127.0.0.101", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(m.Start(kMaster));
    m.Display(kMaster);
    ASSERT_TRUE(m.WaitShown("INTEGRATION", m.console, 20s)) << m.run.Output();
    Rgb seen;
    ASSERT_EQ(m.Control("set T1_MCC_PC 2500"), "OK");
    EXPECT_TRUE(m.WaitPixel(m.console, kLccX, kLccY, Rgb{255, 0, 0}, 20s, &seen)) << seen;
    std::string shot = m.Shot("integration_chamber_low");
    EXPECT_TRUE(RegionHas(shot, m.console.x + 210, m.console.y + 85, 60, 22, "#000000"));
    ASSERT_EQ(m.Control("set T1_MCC_PC 3000"), "OK");
    EXPECT_TRUE(m.WaitPixel(m.console, kLccX, kLccY, Rgb{0, 0, 0}, 20s, &seen)) << seen;
    shot = m.Shot("integration_chamber_good");
    EXPECT_TRUE(RegionHas(shot, m.console.x + 210, m.console.y + 85, 60, 22, "#00FF00"))
        << RegionColours(shot, m.console.x + 210, m.console.y + 85, 60, 22);
}

}  // namespace

}  // namespace orven::testing
