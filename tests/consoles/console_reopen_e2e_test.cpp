// Consoles opened side by side and opened again, in the real program under
// Xvfb with the real relays against the emulated model host: each engine
// console's command line acts on its own variables whichever engine console
// opened later; Model Connect and Display on an open console bring it
// forward instead of building a second one; a closed console holds no
// kept picture and no texture, and opening and closing a console again and
// again leaves the program's allocated memory where it was after the first
// rounds; a closed console's Display button looks idle at once.
#include "ConsoleRunKit.h"
#include "MemoryReport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr const char* kDialog = "Enter a Command";
constexpr const char* kIndexBox = "Invalid Model Name Index - Please Try Again";

struct Console {
    MainRow row;
    const char* title;
};

constexpr Console kConsoles[] = {
    {kTorq1, "TORQ 1 Subsystem"},
    {kTorq2, "TORQ 2 Subsystem"},
    {kTorq3, "TORQ 3 Subsystem"},
    {kExtTank, "EXTERNAL TANK Subsystem"},
    {kWeather, "WEATHER"},
    {kBioSys, "OP BIOINSTRUMENTATION SYSTEM"},
    {kEclss, "ECLSS"},
    {kMaster, "INTEGRATION"},
};

// Without a window manager a click raises nothing: a console that others
// cover is raised before it takes the keyboard, and takes it once it is the
// top engine console (the server lists the top window first).
void Raise(ConsoleRun& r, const std::string& title) {
    r.Xdo({"search", "--name", "^" + title + "$", "windowraise"});
    ASSERT_TRUE(WaitForS(
        [&] {
            const std::string tree = RunToEnd(Launch({"xwininfo", "-root", "-children"},
                                                     {"DISPLAY=" + r.run.x.display()}))
                                         .output;
            const size_t engine = tree.find(" Subsystem\"");
            return engine != std::string::npos &&
                   tree.rfind("\"" + title + "\"", engine) != std::string::npos;
        },
        30s))
        << title;
}

// F1 on a console, the command typed into its dialog and Return.
void Command(ConsoleRun& r, const std::string& title, const WindowGeometry& g,
             const std::string& text) {
    Raise(r, title);
    r.Focus(g);
    r.KeyAt(g, 400, 600, "F1");
    WindowGeometry d;
    ASSERT_TRUE(WaitForS([&] { return r.run.FindWindow(kDialog, d); }, 30s));
    r.run.Click(d.x + 150, d.y + 22);
    r.Xdo({"type", "--delay", "30", text});
    r.Keys({"Return"});
}

// The index box is answered; the dialog it leaves open is cancelled.
void AnswerIndexBox(ConsoleRun& r) {
    WindowGeometry box;
    ASSERT_TRUE(r.WaitShown(kIndexBox, box, 30s));
    ASSERT_TRUE(r.Answer(kIndexBox, 30s));
    WindowGeometry d;
    ASSERT_TRUE(WaitForS(
        [&] { return r.CountWindows(kIndexBox) == 0 && r.run.FindWindow(kDialog, d); }, 30s));
    r.run.Click(d.x + 200, d.y + 82);  // Cancel
    ASSERT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 0; }, 30s));
}

TEST(ConsoleCommandLines, EachEngineAppliesToItsOwnVariablesWithAllThreeOpen) {
    ConsoleRun r("127.0.3.1", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1, t2, t3;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    ASSERT_TRUE(r.Open(kTorq2, "TORQ 2 Subsystem", t2)) << r.run.Output();
    ASSERT_TRUE(r.Open(kTorq3, "TORQ 3 Subsystem", t3)) << r.run.Output();

    // TORQ 1, under the two others: its own 007, then 063, which only
    // TORQ 3 lists.
    ASSERT_NO_FATAL_FAILURE(Command(r, "TORQ 1 Subsystem", t1, "007 a 12.5"));
    EXPECT_TRUE(r.host.waitForLog(" APPLY 12.5 TO T1_HPOT_DT;", 15000)) << r.host.log();
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 0; }, 30s));
    r.Shot("torq1_applied");
    ASSERT_NO_FATAL_FAILURE(Command(r, "TORQ 1 Subsystem", t1, "063 A 12.5"));
    r.Shot("torq1_index_box");
    ASSERT_NO_FATAL_FAILURE(AnswerIndexBox(r));

    // TORQ 3: its own 063 (the first APPLY to it), then TORQ 1's 007.
    EXPECT_EQ(Occurrences(r.host.log(), "T3_HPOT_DT"), 0) << r.host.log();
    ASSERT_NO_FATAL_FAILURE(Command(r, "TORQ 3 Subsystem", t3, "063 a 12.5"));
    EXPECT_TRUE(r.host.waitForLog(" APPLY 12.5 TO T3_HPOT_DT;", 15000)) << r.host.log();
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 0; }, 30s));
    ASSERT_NO_FATAL_FAILURE(Command(r, "TORQ 3 Subsystem", t3, "007 A 12.5"));
    ASSERT_NO_FATAL_FAILURE(AnswerIndexBox(r));
    EXPECT_EQ(Occurrences(r.host.log(), "APPLY 12.5 TO T1_HPOT_DT;"), 1) << r.host.log();
    EXPECT_EQ(Occurrences(r.host.log(), "APPLY 12.5 TO T3_HPOT_DT;"), 1) << r.host.log();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// The Display label of a row: left of its button.
std::string DisplayLabel(ConsoleRun& r, const std::string& shot, MainRow row) {
    return RegionColours(shot, r.main.x + r.X(114), r.main.y + r.Y(RowY(row)), r.X(60), r.Y(20));
}

TEST(ConsoleReopen, ModelConnectAndDisplayOnAnOpenConsoleBringItForward) {
    ConsoleRun r("127.0.3.2", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    const pid_t pid = r.run.program.pid();
    const int threadsBefore = Threads(pid);
    WindowGeometry t1, t2;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    ASSERT_TRUE(r.Open(kTorq2, "TORQ 2 Subsystem", t2)) << r.run.Output();
    // TORQ 1 again while it is open (its Model Connect is taken once TORQ
    // 2's Display turns inactive), then ECLSS: once ECLSS shows, the
    // presses before it have been handled.
    const std::string torq2Active = DisplayLabel(r, r.Shot("torq2_active"), kTorq2);
    r.ModelConnect(kTorq1);
    ASSERT_TRUE(WaitForS(
        [&] { return DisplayLabel(r, r.Shot("torq1_selected"), kTorq2) != torq2Active; }, 30s));
    r.Display(kTorq1);
    WindowGeometry e;
    ASSERT_TRUE(r.Open(kEclss, "ECLSS", e)) << r.run.Output();
    EXPECT_EQ(r.CountWindows("TORQ 1 Subsystem"), 1);
    // Three consoles of three threads each, and no more.
    EXPECT_TRUE(WaitForS([&] { return Threads(pid) == threadsBefore + 9; }, 30s))
        << Threads(pid) << " " << threadsBefore;
    r.Shot("torq1_forward");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

TEST(ConsoleReopen, AClosedConsolesDisplayButtonLooksIdleAtOnce) {
    ConsoleRun r("127.0.3.3", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    const std::string idle = DisplayLabel(r, r.Shot("torq2_idle"), kTorq2);
    WindowGeometry t2;
    ASSERT_TRUE(r.Open(kTorq2, "TORQ 2 Subsystem", t2)) << r.run.Output();
    const std::string active = DisplayLabel(r, r.Shot("torq2_active"), kTorq2);
    EXPECT_NE(active, idle);
    // Another row selected: TORQ 2's Display turns inactive, still green.
    r.ModelConnect(kTorq1);
    std::string open;
    ASSERT_TRUE(WaitForS(
        [&] {
            open = DisplayLabel(r, r.Shot("torq2_open"), kTorq2);
            return open != active;
        },
        60s));
    EXPECT_NE(open, idle);
    EXPECT_TRUE(r.run.CloseBox(t2));
    ASSERT_TRUE(WaitForS([&] { return r.CountWindows("TORQ 2 Subsystem") == 0; }, 30s));
    std::string closed;
    EXPECT_TRUE(WaitForS(
        [&] {
            closed = DisplayLabel(r, r.Shot("torq2_closed"), kTorq2);
            return closed == idle;
        },
        60s))
        << "idle:\n"
        << idle << "closed:\n"
        << closed;
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// What the program holds, from the line its memory log gets for a SIGUSR1.
struct Held {
    long long inUse = -1, pictures = -1;
    int textures = -1;
};

Held Measure(ChildProcess& program, const std::string& log) {
    const int before = Occurrences(ReadFile(log), "\n");
    Held h;
    std::string text;
    if (const auto sent = program.Signal(SIGUSR1); !sent) {
        ADD_FAILURE() << sent.message();
        return h;
    }
    const auto written = [&] {
        text = ReadFile(log);
        return Occurrences(text, "\n") > before;
    };
    if (!WaitForS(written, 30s)) return h;
    const size_t last = text.rfind('\n', text.size() - 2);
    std::sscanf(text.c_str() + (last == std::string::npos ? 0 : last + 1),
                "in use %lld pictures %lld textures %d", &h.inUse, &h.pictures, &h.textures);
    return h;
}

std::string Figures(const std::vector<Held>& rounds) {
    std::string s = "\nin use kB/kept picture bytes/textures after each round:";
    for (const Held& h : rounds)
        s += " " + std::to_string(h.inUse / 1024) + " kB/" + std::to_string(h.pictures) + "/" +
             std::to_string(h.textures);
    return s;
}

// The memory log appends through the program's writer: a link planted at
// its name is not written through and a FIFO is not waited on; each is
// named with the reason, and the next report goes to the log again.
TEST(MemoryLog, RefusesWhatWasPlantedAtItsName) {
    ConsoleRun r("127.0.3.18", 1280, 1024);
    const ScratchDir away("memory_log_away");
    const std::string log = r.run.work.file("memory.log"), elsewhere = away.file("target");
    r.run.env.push_back(std::string(memreport::kLogVariable) + "=" + log);
    ASSERT_NO_FATAL_FAILURE(r.StartUp());
    for (const Planted& p : PlantedKinds()) {
        SCOPED_TRACE(p.what);
        std::filesystem::remove(log);
        std::filesystem::remove(elsewhere);
        ASSERT_TRUE(p.plant(log, elsewhere));
        const bool target = Exists(elsewhere);
        const size_t from = r.run.Output().size();
        ASSERT_TRUE(r.run.program.Signal(SIGUSR1));
        const std::string why = p.link ? "a symbolic link (not followed)" : "not a regular file";
        EXPECT_TRUE(r.run.WaitForOutput("ORVEN_MEMORY_LOG " + log + ": " + why, 30, from))
            << r.run.Output();
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
    }
    std::filesystem::remove(log);
    EXPECT_GE(Measure(r.run.program, log).inUse, 0) << "no memory line";
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

class EachConsole : public ::testing::TestWithParam<int> {};

// A console opened and closed again and again. Once closed it holds no
// kept picture and no texture. The first rounds fill the program's caches
// (fonts, the GL driver's state); after them a round leaves the bytes the
// program has allocated as they were, within kSlack over all later rounds,
// where a console that kept 1 MB a round would add kRounds - kWarmRounds MB.
constexpr int kWarmRounds = 3;
constexpr int kRounds = kSlowBuild ? 7 : 11;
constexpr long long kSlack = 2 << 20;

TEST_P(EachConsole, OpenedAndClosedAgainGivesItsMemoryBack) {
    const Console& c = kConsoles[GetParam()];
    const std::string address = "127.0.3." + std::to_string(10 + GetParam());
    ConsoleRun r(address.c_str(), 1280, 1024);
    const std::string log = r.run.work.file("memory.log");
    r.run.env.push_back(std::string(memreport::kLogVariable) + "=" + log);
    ASSERT_NO_FATAL_FAILURE(r.Start(c.row));
    const pid_t pid = r.run.program.pid();
    const int threadsClosed = Threads(pid);
    std::vector<Held> held;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        WindowGeometry g;
        ASSERT_TRUE(r.Open(c.row, c.title, g)) << r.run.Output();
        ASSERT_TRUE(WaitForS([&] { return Threads(pid) > threadsClosed; }, 30s));
        EXPECT_TRUE(r.run.CloseBox(g));
        // Closed once its window is gone and its threads have ended.
        ASSERT_TRUE(WaitForS(
            [&] { return r.CountWindows(c.title) == 0 && Threads(pid) == threadsClosed; }, 30s))
            << Threads(pid) << " " << threadsClosed;
        held.push_back(Measure(r.run.program, log));
        ASSERT_GE(held.back().inUse, 0) << "no memory line";
    }
    for (const Held& h : held) {
        EXPECT_EQ(h.pictures, 0) << c.title << Figures(held);
        EXPECT_EQ(h.textures, 0) << c.title << Figures(held);
    }
    EXPECT_LT(held.back().inUse - held[kWarmRounds - 1].inUse, kSlack) << c.title << Figures(held);
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Consoles, EachConsole, ::testing::Range(0, 8), [](const auto& info) {
    std::string name = kConsoles[info.param].title;
    std::string out;
    for (char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
    return out;
});

}  // namespace

}  // namespace orven::testing
