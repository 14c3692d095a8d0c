// Files that go away during a session, in the real program with the real
// relays against the emulated model host: a labelling file away for a
// moment (an editor's save, a copy, a refresh of the folder), or a FIFO in
// its place, leaves the console drawing with the labels it had, and a pane
// opened meanwhile takes the labels the program holds; a file saved in
// place while shown leaves the labels until it is whole; a file away for a
// moment at its first read is looked for again; the working directory
// removed is named on the status console, which stays, and the trainer
// then ends the usual way.
#include "ConsoleRunKit.h"
#include "FsRules.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr const char* kLabels = "Data/TORQ/TorqModelLabelingData.dat";
constexpr const char* kTitle = "TORQ 1 Subsystem";

// The relays named by the pid files in the working directory, held through
// pidfds.
struct Relays {
    HeldProcess noxel, pilvar;
    explicit Relays(ConsoleRun& r) : noxel(r.run.Relay("Noxel")), pilvar(r.run.Relay("Pilvar")) {}
    bool Alive() const { return noxel.running() && pilvar.running(); }
    // Both were held and both have ended; a relay that was never held
    // cannot be seen to end, so it does not count as gone.
    bool Gone() const {
        return noxel.held() && pilvar.held() && !noxel.running() && !pilvar.running();
    }
};

bool Ended(ConsoleRun& r) { return !r.run.program.running(); }

// Starts the program with TORQ 1 open and drawn, its window in `g`.
void ShowTorq1(ConsoleRun& r, WindowGeometry& g) {
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 60s));
}

// The pane of a console in a screenshot of that name: at design (255, 50)
// of its window, 560 x 440.
std::vector<unsigned char> PanePixels(ConsoleRun& r, const WindowGeometry& g,
                                      const std::string& name) {
    return RegionRgb(r.Shot(name), g.x + r.X(255), g.y + r.Y(50), r.X(560), r.Y(440));
}

// Pixels of the pane the labelling file's outline and white captions draw:
// white as the GL saturates it; the lit model and the measurements hold
// none.
int WhitePixels(const std::vector<unsigned char>& rgb) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255;
    return n;
}

// The same of the pane as the X server holds it now: fast enough to watch
// a pane from one of its draws to the next.
int WhitePixelsNow(ConsoleRun& r, ScreenReader& screen, const WindowGeometry& g) {
    return WhitePixels(screen.Region(g.x + r.X(255), g.y + r.Y(50), r.X(560), r.Y(440)));
}

// With TORQ 1 drawn, its labelling file is taken away and, once the pane
// has tried to read it, put back (or a FIFO stands at its name meanwhile):
// the trainer runs on, the pane keeps its labels, and reads the file again
// once it is back.
struct Away {
    const char* name;
    const char* address;
    bool fifo;  // a FIFO stands at the name while the file is away
};
void PrintTo(const Away& a, std::ostream* os) { *os << a.name; }
class FileAway : public ::testing::TestWithParam<Away> {};

TEST_P(FileAway, KeepsTheSessionRunning) {
    const Away& a = GetParam();
    const ScratchDir logs("orven-opens");
    const std::string opens = logs.file("opens");
    ConsoleRun r(a.address, 1280, 1024, FsRulesEnv("", opens));
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ASSERT_TRUE(FsRulesLoadedIn(r.run.program.pid())) << "no open log in force";
    WindowGeometry g;
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 60s));
    const int labelled = WhitePixels(PanePixels(r, g, std::string("away_before_") + a.name));
    const Relays relays(r);
    auto readsAfter = [&](int n) {
        return WaitForS([&] { return OpensOf(opens, kLabels) > n || Ended(r); }, 60s) && !Ended(r);
    };

    const std::string file = r.run.work.file(kLabels);
    const std::string away = file + ".away";
    const int before = OpensOf(opens, kLabels);
    ASSERT_GT(before, 0) << "the first read is not seen";
    ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
    if (a.fifo) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }
    // The absence is the fixture: the pane tries to read the file meanwhile.
    ASSERT_TRUE(readsAfter(before)) << r.run.Output();
    const int whileAway = OpensOf(opens, kLabels);
    // The GUI thread is not held by the read: the pane draws on.
    EXPECT_TRUE(r.WaitDrawn(g, 30s)) << r.run.Output();
    const int held = WhitePixels(PanePixels(r, g, std::string("away_during_") + a.name));
    if (a.fifo) {
        EXPECT_TRUE(r.run.WaitForOutput(std::string(" Labelling file ") + kLabels +
                                            " is not a regular file: its labels stay as they were",
                                        30))
            << r.run.Output();
        ASSERT_EQ(std::remove(file.c_str()), 0);
    }
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
    ASSERT_TRUE(readsAfter(whileAway)) << "the file back is not read again";

    // Ten seconds on, the trainer, its console and both relays still run.
    EXPECT_FALSE(WaitForS([&] { return Ended(r) || !relays.Alive(); }, 10s)) << r.run.Output();
    EXPECT_EQ(r.CountWindows(kTitle), 1) << r.run.Output();
    EXPECT_TRUE(relays.Alive());
    EXPECT_TRUE(r.WaitDrawn(g, 30s));
    EXPECT_EQ(r.run.Output().find("CANNOT OPEN"), std::string::npos) << r.run.Output();
    // The labels stayed while the file was away, give or take what the
    // values drawn over them cover.
    EXPECT_GT(labelled, 0);
    EXPECT_GT(held, labelled * 9 / 10) << "before: " << labelled;
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(VanishingFile, FileAway,
                         ::testing::Values(Away{"Renamed", "127.0.14.1", false},
                                           Away{"FifoInItsPlace", "127.0.14.6", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ways a pane reads the TORQ labelling file again once the program has read
// it: only the program's first read of a path can end it.
struct LaterRead {
    const char* name;
    const char* address;
    // Opens the pane that reads while the file is away, its window in `g`.
    std::function<void(ConsoleRun&, const WindowGeometry& torq1, WindowGeometry& g)> open;
};
void PrintTo(const LaterRead& c, std::ostream* os) { *os << c.name; }
class LabelsHeld : public ::testing::TestWithParam<LaterRead> {};

// With TORQ 1 drawn, its labelling file is renamed away (an editor's save,
// a copy, the generator refreshing the folder) and another pane opens: the
// trainer runs on, and the new pane draws the labels the program holds.
TEST_P(LabelsHeld, ALaterPaneTakesTheLabelsTheProgramHolds) {
    const LaterRead& c = GetParam();
    ConsoleRun r(c.address, 1280, 1024);
    WindowGeometry t1;
    ASSERT_NO_FATAL_FAILURE(ShowTorq1(r, t1));
    const int labelled = WhitePixels(PanePixels(r, t1, std::string("labels_read_") + c.name));
    const Relays relays(r);

    const std::string file = r.run.work.file(kLabels);
    const std::string away = file + ".away";
    ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
    WindowGeometry g;
    ASSERT_NO_FATAL_FAILURE(c.open(r, t1, g));
    ASSERT_TRUE(r.WaitDrawn(g, 60s)) << r.run.Output();
    const int shown = WhitePixels(PanePixels(r, g, std::string("labels_held_") + c.name));
    EXPECT_FALSE(Ended(r)) << r.run.Output();
    EXPECT_TRUE(relays.Alive());
    EXPECT_EQ(r.run.Output().find("CANNOT OPEN"), std::string::npos) << r.run.Output();
    // The same captions and lines as TORQ 1's, give or take what the
    // values drawn over them cover.
    EXPECT_GT(labelled, 0);
    EXPECT_GT(shown, labelled * 9 / 10) << "TORQ 1 showed " << labelled;
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(
    VanishingFile, LabelsHeld,
    ::testing::Values(LaterRead{"AnotherConsole", "127.0.14.3",
                                [](ConsoleRun& r, const WindowGeometry&, WindowGeometry& g) {
                                    ASSERT_TRUE(r.Open(kTorq2, "TORQ 2 Subsystem", g))
                                        << r.run.Output();
                                }},
                      LaterRead{"TheConsoleReopened", "127.0.14.4",
                                [](ConsoleRun& r, const WindowGeometry& t1, WindowGeometry& g) {
                                    ASSERT_TRUE(r.run.CloseBox(t1));
                                    ASSERT_TRUE(
                                        WaitForS([&] { return r.CountWindows(kTitle) == 0; }, 30s));
                                    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// The file systems the working directory may lie on: this machine's, and
// NFS's, where a removed directory's stat gives ESTALE (FsRules.h); and the
// console opened once the directory is gone: one whose labelling file the
// program holds (TORQ 2 shares TORQ 1's), or one whose file no pane has
// read yet.
struct FileSystem {
    const char* name;
    const char* address;
    const char* rules;  // "" for this machine's own
    MainRow row;
    const char* title;
};
void PrintTo(const FileSystem& f, std::ostream* os) { *os << f.name; }
class DirectoryRemoved : public ::testing::TestWithParam<FileSystem> {};

TEST_P(DirectoryRemoved, IsNamedAndTheTrainerEndsAsUsual) {
    const FileSystem& f = GetParam();
    ConsoleRun r(f.address, 1280, 1024,
                 *f.rules ? FsRulesEnv(f.rules) : std::vector<std::string>{});
    // The program's output outlives its working directory.
    const ScratchDir kept("orven-out");
    r.run.outputFile = kept.file("orven.out");
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    if (*f.rules) { ASSERT_TRUE(FsRulesLoadedIn(r.run.program.pid())) << "no rules in force"; }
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
    auto inFront = [&] { return r.InFrontOf(status, g); };
    EXPECT_TRUE(WaitForS(inFront, 10s)) << "the status console is not over TORQ 1";
    EXPECT_FALSE(WaitForS([&] { return Ended(r) || !inFront(); }, 5s)) << r.run.Output();
    ScreenShot(r.run.x.display(),
               kept.file(std::string("working_directory_removed_") + f.name + ".png"));

    // A console opened now finds no file, or the labels the program holds,
    // and opens; the trainer runs on past the time a missing file is
    // looked for.
    WindowGeometry opened;
    EXPECT_TRUE(r.Open(f.row, f.title, opened)) << r.run.Output();
    EXPECT_TRUE(r.WaitDrawn(opened, 60s));
    EXPECT_FALSE(WaitForS([&] { return Ended(r); }, 5s)) << r.run.Output();
    EXPECT_EQ(r.run.Output().find("CANNOT OPEN"), std::string::npos) << r.run.Output();

    ASSERT_TRUE(r.run.program.Signal(SIGTERM));
    EXPECT_EQ(r.run.WaitExit(30), 0) << r.run.Output();
    EXPECT_TRUE(WaitForS([&] { return relays.Gone(); }, 30s));
}

INSTANTIATE_TEST_SUITE_P(
    VanishingFile, DirectoryRemoved,
    ::testing::Values(FileSystem{"Local", "127.0.14.2", "", kTorq2, "TORQ 2 Subsystem"},
                      FileSystem{"Nfs", "127.0.14.5", "nfs", kTorq2, "TORQ 2 Subsystem"},
                      FileSystem{"LocalEclss", "127.0.14.7", "", kEclss, "ECLSS"},
                      FileSystem{"LocalExternalTank", "127.0.14.8", "", kExtTank,
                                 "EXTERNAL TANK Subsystem"},
                      FileSystem{"NfsEclss", "127.0.14.9", "nfs", kEclss, "ECLSS"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save by rename as the first console opens, no pane having read the
// file yet: the name is empty for a moment at the first read. The program
// looks for the file again, and the console opens with its labels.
TEST(FirstRead, FileAwayForAMomentKeepsTheSession) {
    const ScratchDir logs("orven-opens");
    const std::string opens = logs.file("opens");
    ConsoleRun r("127.0.14.10", 1280, 1024, FsRulesEnv("", opens));
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ASSERT_TRUE(FsRulesLoadedIn(r.run.program.pid())) << "no open log in force";
    const std::string file = r.run.work.file(kLabels);
    const std::string away = file + ".away";
    ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
    const int before = OpensOf(opens, kLabels);
    r.ModelConnect(kTorq1);
    r.Display(kTorq1);
    // The first read finds no file; it is back right after.
    ASSERT_TRUE(WaitForS([&] { return OpensOf(opens, kLabels) > before || Ended(r); }, 60s));
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
    ASSERT_FALSE(Ended(r)) << r.run.Output();
    WindowGeometry g;
    ASSERT_TRUE(r.WaitShown(kTitle, g, kSlowBuild ? 120s : 60s)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 60s)) << r.run.Output();
    // Past the time the file is looked for, the session runs on with the
    // labels.
    EXPECT_FALSE(WaitForS([&] { return Ended(r); }, 5s)) << r.run.Output();
    EXPECT_EQ(r.run.Output().find("CANNOT OPEN"), std::string::npos) << r.run.Output();
    EXPECT_GT(WhitePixels(PanePixels(r, g, "first_read_back")), 0);
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// An editor's slow save while TORQ 1 shows its labels: the file emptied
// (written in place, or a new file at the name once the old one is renamed
// to a backup), then written in parts, each standing 0.6 s, longer than the
// pane's pass (0.4 s) and shorter than a change must stand (2 s). Every
// part holds fewer labels and lines than the pane shows: the pane keeps
// them until the file is whole, then shows the saved file, which has more
// lines, or no outline.
struct Save {
    const char* name;
    const char* address;
    bool backup;  // the old file is renamed away first
    bool shorter;  // the saved file leaves the outline out
};
void PrintTo(const Save& s, std::ostream* os) { *os << s.name; }
class SavedWhileShown : public ::testing::TestWithParam<Save> {};

TEST_P(SavedWhileShown, KeepsTheLabelsUntilTheFileIsWhole) {
    const Save& s = GetParam();
    ConsoleRun r(s.address, 1280, 1024);
    WindowGeometry g;
    ASSERT_NO_FATAL_FAILURE(ShowTorq1(r, g));
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    const int held = WhitePixelsNow(r, screen, g);
    ASSERT_GT(held, 0);

    const std::string file = r.run.work.file(kLabels);
    const std::string original = ReadFile(file);
    const size_t outline = original.find("\nP ");
    ASSERT_NE(outline, std::string::npos);
    // Longer: lines across the pane (the diagonals, and two across).
    const std::string saved = s.shorter ? original.substr(0, outline + 1)
                                        : original +
                                              "P -11.05 -8.60 0 # across\nV 11.20 8.60 0 #\n"
                                              "P -11.05 8.60 0 # across\nV 11.20 -8.60 0 #\n"
                                              "P -11.05 4.30 0 # across\nV 11.20 4.30 0 #\n"
                                              "P -11.05 -4.30 0 # across\nV 11.20 -4.30 0 #\n";
    if (s.backup) { ASSERT_EQ(std::rename(file.c_str(), (file + "~").c_str()), 0); }
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    auto writeUpTo = [&, written = size_t{0}](size_t end) mutable {
        for (ssize_t n = 0; written < end; written += static_cast<size_t>(n)) {
            n = write(fd, saved.data() + written, end - written);
            if (n <= 0) return false;
        }
        return true;
    };
    // The pane, watched while each part stands.
    int least = held;
    for (size_t part = 0; part < 3; ++part) {
        ASSERT_TRUE(writeUpTo(saved.size() * part / 3));
        for (const auto until = std::chrono::steady_clock::now() + 600ms;
             std::chrono::steady_clock::now() < until;)
            least = std::min(least, WhitePixelsNow(r, screen, g));
    }
    ASSERT_TRUE(writeUpTo(saved.size()));
    close(fd);
    EXPECT_GT(least, held * 9 / 10) << "the pane showed " << held;
    // The saved file shows once it has stood.
    int shown = 0;
    EXPECT_TRUE(WaitForS(
        [&] {
            shown = WhitePixelsNow(r, screen, g);
            return s.shorter ? shown < held * 8 / 10 : shown > held * 11 / 10;
        },
        30s))
        << shown << " white pixels, " << held << " before the save";
    EXPECT_FALSE(Ended(r)) << r.run.Output();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(VanishingFile, SavedWhileShown,
                         ::testing::Values(Save{"InPlace", "127.0.14.11", false, false},
                                           Save{"InPlaceShorter", "127.0.14.12", false, true},
                                           Save{"AfterABackup", "127.0.14.13", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
