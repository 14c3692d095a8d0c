// The real program with its relays and the emulated model host, each run in
// a working directory with one data file damaged or missing: a cut cockpit
// picture gets its box once and the program still closes; a data base or
// labelling file missing or with a FIFO at its name, and a missing tank
// video, are named in a status line, and the program ends (status 1, after
// a pause to read why) or goes on as the file's role says.
#include "ConsoleRunKit.h"
#include "StartupLines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace consoles;
using namespace std::chrono_literals;

// Presses the row's Model Connect, which reads the data base first.
void Connect(ConsoleRun& r, const char* address, MainRow row) {
    r.ModelConnect(row);
    ASSERT_TRUE(r.run.WaitForOutput("SERVER IP ADDRESS = " + std::string(address), 30))
        << r.run.Output();
}

TEST(DamagedFiles, CutCockpitPictureShowsItsBoxOnceAndTheProgramStillCloses) {
    const char* address = "127.0.7.1";
    ConsoleRun r(address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.StartUp([](const std::string& work) {
        std::filesystem::resize_file(work + "/Data/Eclss/SKR-Cockpit_1024x1280.bmp", 100000);
    }));
    ASSERT_NO_FATAL_FAILURE(Connect(r, address, kEclss));
    WindowGeometry eclss, box;
    ASSERT_TRUE(r.Open(kEclss, "ECLSS", eclss)) << r.run.Output();
    ASSERT_TRUE(r.WaitShown("Bitmap Load Error", box, 60s)) << r.run.Output();
    r.Shot("cut_cockpit_box");
    // Its Close button, at the box's lower right (the keyboard may not be
    // the box's without a window manager); again while the box stays, as a
    // click before it is mapped is lost.
    auto closed = [&] { return r.CountWindows("Bitmap Load Error") == 0; };
    for (int i = 0; i < 4 && !closed(); ++i) {
        r.Mouse(box.x + box.w - 50, box.y + box.h - 20, {"click", "1"});
        WaitForS(closed, 5s);
    }
    ASSERT_TRUE(closed()) << r.run.Output();
    // The pane draws on (its worker asks every 400 ms): the box stays away.
    EXPECT_FALSE(r.WaitWindow("Bitmap Load Error", box, 5s));
    EXPECT_TRUE(r.run.FindWindow("ECLSS", eclss));
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// A FIFO at the cockpit picture's name is refused as an unreadable picture
// is, without a box: the pane draws and the program closes.
TEST(DamagedFiles, CockpitPictureFifoLeavesThePaneDrawing) {
    const char* address = "127.0.7.7";
    ConsoleRun r(address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.StartUp([](const std::string& work) {
        const std::string picture = work + "/Data/Eclss/SKR-Cockpit_1024x1280.bmp";
        std::filesystem::remove(picture);
        ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0);
    }));
    ASSERT_NO_FATAL_FAILURE(Connect(r, address, kEclss));
    WindowGeometry eclss;
    ASSERT_TRUE(r.Open(kEclss, "ECLSS", eclss)) << r.run.Output();
    r.Shot("cockpit_fifo");
    EXPECT_EQ(r.CountWindows("Bitmap Load Error"), 0);
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// A file without which the program cannot go on: the data base (read by
// the first Model Connect) and the TORQ labelling file (read by the pane's
// first draw), missing or with a FIFO at its name.
struct EndingFile {
    const char* name;
    const char* address;
    const char* file;
    bool display;  // the file is read once a console opens
    bool fifo;  // a FIFO stands at its name
    const char* why;
};
void PrintTo(const EndingFile& f, std::ostream* os) { *os << f.name; }
class MissingFile : public ::testing::TestWithParam<EndingFile> {};

TEST_P(MissingFile, EndsTheProgramWithALineNamingIt) {
    const EndingFile& f = GetParam();
    ConsoleRun r(f.address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.StartUp([&](const std::string& work) {
        const std::string path = work + "/" + f.file;
        std::filesystem::remove(path);
        if (f.fifo) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
    }));
    const HeldProcess noxel = r.run.Relay("Noxel"), pilvar = r.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.held()) << noxel.why();
    ASSERT_TRUE(pilvar.held()) << pilvar.why();
    ASSERT_NO_FATAL_FAILURE(Connect(r, f.address, kTorq1));
    // The line stays to be read, over the consoles, as a start-up refusal's
    // does, and the relays stop meanwhile.
    const std::string line =
        std::string(" CANNOT OPEN ") + f.file + " (" + f.why + ")... ABORTING ORVEN";
    WindowGeometry torq, status;
    if (f.display) { ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", torq)) << r.run.Output(); }
    ASSERT_TRUE(r.run.WaitForOutput(line + "\n \n" + kPauseNotice, 60)) << r.run.Output();
    EXPECT_TRUE(noxel.waitEnded(30000) && pilvar.waitEnded(30000));
    ASSERT_TRUE(r.run.FindWindow(kStatusTitle, status));
    if (f.display) {
        EXPECT_TRUE(WaitForS([&] { return r.InFrontOf(status, torq); }, 10s))
            << "the status console is not over TORQ 1";
    }
    r.Shot(std::string("ending_") + f.name);
    EXPECT_TRUE(r.run.program.running()) << "ended before it could be read";
    // A Model Connect pressed meanwhile (taken before the close below)
    // starts nothing: the data base is not tried again.
    if (!f.display) r.ModelConnect(kTorq2);
    // Its close box ends the pause, and the program ends with status 1, as
    // an abort does.
    ASSERT_TRUE(r.run.CloseBox(status));
    EXPECT_EQ(r.run.WaitExit(30), 1) << r.run.Output();
    const std::string out = r.run.Output();
    EXPECT_EQ(out.find(line), out.rfind(line)) << out;
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, MissingFile,
    ::testing::Values(
        EndingFile{"DataBase", "127.0.7.2", "Data/ModelVariablesAll/ModelVariablesDataBase.dat",
                   false, false, "No such file or directory"},
        EndingFile{"DataBaseFifo", "127.0.7.6", "Data/ModelVariablesAll/ModelVariablesDataBase.dat",
                   false, true, "not a regular file"},
        EndingFile{"TorqLabelling", "127.0.7.3", "Data/TORQ/TorqModelLabelingData.dat", true, false,
                   "No such file or directory"},
        EndingFile{"TorqLabellingFifo", "127.0.7.5", "Data/TORQ/TorqModelLabelingData.dat", true,
                   true, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFiles, MissingTankVideoIsNamedAndTheConsoleOpens) {
    const char* address = "127.0.7.4";
    const std::string video = "Data/ExternalTank/ET_DRAINING_1040x749_composite.avi";
    ConsoleRun r(address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(
        r.StartUp([&](const std::string& work) { std::filesystem::remove(work + "/" + video); }));
    ASSERT_NO_FATAL_FAILURE(Connect(r, address, kExtTank));
    WindowGeometry tank;
    ASSERT_TRUE(r.Open(kExtTank, "EXTERNAL TANK Subsystem", tank)) << r.run.Output();
    EXPECT_TRUE(r.run.WaitForOutput(video, 30)) << r.run.Output();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

}  // namespace

}  // namespace orven::testing
