// The start-up sequence against a recording host: which lines come on which
// tick, when the relays start, how misses, failures and aborts go.
#include "Startup.h"
#include "ScratchDir.h"
#include "StartupLines.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orven::testing {

namespace {

struct Event {
    int tick;
    std::string what;
};

class RecordingHost : public StartupHost {
  public:
    int tick = 0;
    std::vector<Event> events;
    std::vector<std::string> lines;
    // Whether a state file is there at a given tick, and what it holds.
    std::function<bool(const std::string&, int, std::string&)> probe;
    bool startWorks[2] = {true, true};
    std::string startWhy[2];  // why a start that does not work fails

    bool directoryFree = true;
    // The tick from which each relay counts as ended (-1: never).
    int endsAt[2] = {-1, -1};
    AbortWay abortWay = AbortWay::Now;
    bool aborted = false;
    size_t reasonLines = 0;

    void AddLine(const char* text) override {
        lines.emplace_back(text);
        events.push_back({tick, std::string("line:") + text});
    }
    bool StartChild(const char* name, int slot, std::string& why) override {
        events.push_back({tick, std::string("start:") + name + ":" + std::to_string(slot)});
        if (!startWorks[slot]) why = startWhy[slot];
        return startWorks[slot];
    }
    bool RelayEnded(int slot, std::vector<std::string>& how) override {
        if (endsAt[slot] < 0 || tick < endsAt[slot]) return false;
        how = {" RELAY " + std::to_string(slot) + " ENDED", "    its last line"};
        return true;
    }
    bool ClaimDirectory(StatusSink& status) override {
        events.push_back({tick, "claim"});
        if (directoryFree) return true;
        status.AddLine(" DIRECTORY TAKEN");
        status.AddLine(" ");
        return false;
    }
    void RemoveFile(const char* path) override {
        events.push_back({tick, std::string("remove:") + path});
    }
    bool ReadStateFile(const char* path, std::string& text) override {
        events.push_back({tick, std::string("poll:") + path});
        return probe && probe(path, tick, text);
    }
    void BuildMainWindow() override { events.push_back({tick, "build"}); }
    void Finish() override { events.push_back({tick, "finish"}); }
    void Abort(AbortWay way, size_t reason) override {
        abortWay = way;
        reasonLines = reason;
        aborted = true;
        events.push_back({tick, "abort"});
    }

    // The first of the lines that say why start-up was aborted.
    std::string Reason() const {
        return reasonLines > 0 && reasonLines <= lines.size() ? lines[lines.size() - reasonLines]
                                                              : "<none>";
    }

    int TickOf(const std::string& what) const {
        for (const Event& e : events)
            if (e.what == what) return e.tick;
        return -1;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const Event& e : events) n += e.what == what;
        return n;
    }
};

// Runs the sequence tick by tick (tick 1 is the first timeout, one second
// after the loop starts) until it stops re-arming; the ticks it ran.
int RunTicks(StartupSequence& seq, RecordingHost& host, int maxTicks = 200) {
    for (host.tick = 1; host.tick <= maxTicks; ++host.tick)
        if (!seq.Tick()) return host.tick;
    return -1;
}

bool Present(const std::string& token, std::string& text) {
    text = token;
    return true;
}

std::function<bool(const std::string&, int, std::string&)> BothPresent() {
    return [](const std::string& path, int, std::string& text) {
        return Present(path == "NoxelState.dat" ? "NoxelUp" : "PilvarUp", text);
    };
}

const std::string kWaitNoxel = "line: WAITING FOR NOXEL STARTUP COMPLETION... ";
const std::string kWaitPilvar = "line: WAITING FOR PILVAR STARTUP COMPLETION... ";

TEST(StartupSequence, BothFilesPresentRunsEveryLineInOrderOnItsTick) {
    RecordingHost host;
    host.probe = BothPresent();
    StartupSequence seq(host);
    EXPECT_EQ(RunTicks(seq, host), 22);
    EXPECT_TRUE(seq.Done());
    EXPECT_FALSE(host.aborted);

    EXPECT_EQ(host.lines, kStartupLines);

    // Noxel on the second tick, its first poll fourteen ticks later,
    // Pilvar one tick after that, polled two ticks after its start, the
    // main window one tick later and start-up done two ticks after it.
    EXPECT_EQ(host.TickOf("start:Noxel:0"), 2);
    EXPECT_EQ(host.TickOf("poll:NoxelState.dat"), 16);
    EXPECT_EQ(host.TickOf("start:Pilvar:1"), 17);
    EXPECT_EQ(host.TickOf("poll:PilvarState.dat"), 19);
    EXPECT_EQ(host.TickOf("build"), 20);
    EXPECT_EQ(host.TickOf("finish"), 22);
    EXPECT_EQ(host.Count(kWaitNoxel) + host.Count(kWaitPilvar), 0);
}

TEST(StartupSequence, StaleStateFilesAreRemovedBeforeEachRelayStarts) {
    RecordingHost host;
    host.probe = BothPresent();
    StartupSequence seq(host);
    RunTicks(seq, host);
    auto pos = [&](const std::string& what) {
        for (size_t i = 0; i < host.events.size(); ++i)
            if (host.events[i].what == what) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(pos("remove:NoxelState.dat"), 0);
    ASSERT_GE(pos("remove:PilvarState.dat"), 0);
    EXPECT_LT(pos("remove:NoxelState.dat"), pos("start:Noxel:0"));
    EXPECT_LT(pos("remove:PilvarState.dat"), pos("start:Pilvar:1"));
    EXPECT_GT(pos("remove:PilvarState.dat"), pos("poll:NoxelState.dat"));
}

TEST(StartupSequence, StateFileTextIsComparedExactly) {
    struct Case {
        const char* noxel;
        const char* pilvar;
        bool noxelLine;
        bool pilvarLine;
    };
    const Case cases[] = {
        {"NoxelUp\n", "PilvarUp", false, true},  // the line end is kept by the read
        {"", "PilvarUp", false, true},  // empty file
        {"noxelup", "PilvarUp\n", false, false},  // case counts
        {"NoxelUp", "PilvarUp", true, true},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.probe = [&c](const std::string& path, int, std::string& text) {
            return Present(path == "NoxelState.dat" ? c.noxel : c.pilvar, text);
        };
        StartupSequence seq(host);
        EXPECT_EQ(RunTicks(seq, host), 22) << c.noxel << "/" << c.pilvar;
        EXPECT_TRUE(seq.Done());
        EXPECT_EQ(host.Count("line: NOXEL STARTUP COMPLETE... MODEL SERVER INITIALIZED"),
                  c.noxelLine ? 1 : 0);
        EXPECT_EQ(host.Count("line: SIM COMMANDING INITIALIZED"), c.pilvarLine ? 1 : 0);
    }
}

TEST(StartupSequence, MissesWaitOneTickEachAndTheCountStartsAgainForPilvar) {
    RecordingHost host;
    // Noxel's file appears after ten misses, Pilvar's after fifteen: the
    // count shared by both polls starts again from 0 at Noxel's success.
    int noxelSeen = -1;
    host.probe = [&](const std::string& path, int tick, std::string& text) {
        if (path == "NoxelState.dat") {
            if (tick < 26) return false;
            noxelSeen = tick;
            return Present("NoxelUp", text);
        }
        if (tick < noxelSeen + 3 + 15) return false;
        return Present("PilvarUp", text);
    };
    StartupSequence seq(host);
    EXPECT_EQ(RunTicks(seq, host), 22 + 10 + 15);
    EXPECT_TRUE(seq.Done());
    EXPECT_FALSE(host.aborted);
    EXPECT_EQ(host.Count(kWaitNoxel), 10);
    EXPECT_EQ(host.Count(kWaitPilvar), 15);
    EXPECT_EQ(host.TickOf("poll:NoxelState.dat"), 16);
    EXPECT_EQ(host.TickOf("start:Pilvar:1"), 27);
    EXPECT_EQ(seq.PollCount(), 0);
}

// Only a poll keeps its full second when tests shorten the other steps:
// the sequence says beforehand exactly which ticks poll, misses included.
TEST(StartupSequence, NextPollsNamesExactlyTheTicksThatReadAStateFile) {
    RecordingHost host;
    host.probe = [](const std::string& path, int tick, std::string& text) {
        if (tick < (path == "NoxelState.dat" ? 19 : 25)) return false;
        return Present(path == "NoxelState.dat" ? "NoxelUp" : "PilvarUp", text);
    };
    StartupSequence seq(host);
    std::vector<int> announced;
    for (host.tick = 1; host.tick <= 200; ++host.tick) {
        if (seq.NextPolls()) announced.push_back(host.tick);
        if (!seq.Tick()) break;
    }
    ASSERT_TRUE(seq.Done());
    std::vector<int> polled;
    for (const Event& e : host.events)
        if (e.what.rfind("poll:", 0) == 0) polled.push_back(e.tick);
    EXPECT_EQ(announced, polled);
    EXPECT_EQ(polled.size(), 4u + 4u);
}

TEST(StartupSequence, SixteenthMissAborts) {
    for (const char* missing : {"NoxelState.dat", "PilvarState.dat"}) {
        RecordingHost host;
        std::string absent = missing;
        host.probe = [&](const std::string& path, int, std::string& text) {
            if (path == absent) return false;
            return Present(path == "NoxelState.dat" ? "NoxelUp" : "PilvarUp", text);
        };
        StartupSequence seq(host);
        int last = RunTicks(seq, host);
        bool noxel = absent == "NoxelState.dat";
        EXPECT_EQ(last, noxel ? 16 + 15 : 19 + 15) << missing;
        EXPECT_TRUE(host.aborted);
        EXPECT_EQ(host.abortWay, AbortWay::Now);
        EXPECT_FALSE(seq.Done());
        EXPECT_EQ(host.Count(noxel ? kWaitNoxel : kWaitPilvar), 15);
        EXPECT_EQ(host.Count("poll:" + absent), 16);
        ASSERT_GE(host.lines.size(), 2u);
        EXPECT_EQ(host.lines[host.lines.size() - 2],
                  noxel ? " UNABLE TO VERIFY NOXEL STARTUP COMPLETION... ABORTING ORVEN STARTUP!"
                        : " UNABLE TO VERIFY PILVAR STARTUP COMPLETION... ABORTING ORVEN STARTUP!");
        EXPECT_EQ(host.lines.back(), " ");
        EXPECT_EQ(host.Reason(), host.lines[host.lines.size() - 2]);
        EXPECT_EQ(host.Count("build"), 0);
        // Nothing runs after an abort.
        EXPECT_FALSE(seq.Tick());
    }
}

TEST(StartupSequence, LaunchFailureAborts) {
    {
        RecordingHost host;
        host.startWorks[0] = false;
        StartupSequence seq(host);
        EXPECT_EQ(RunTicks(seq, host), 2);
        EXPECT_TRUE(host.aborted);
        EXPECT_EQ(host.abortWay, AbortWay::Pause);
        EXPECT_EQ(host.lines.back(), " UNABLE TO START NOXEL... ABORTING ORVEN STARTUP!");
        EXPECT_EQ(host.Reason(), host.lines.back());
        EXPECT_EQ(host.Count("start:Pilvar:1"), 0);
    }
    {
        RecordingHost host;
        host.probe = BothPresent();
        host.startWorks[1] = false;
        StartupSequence seq(host);
        EXPECT_EQ(RunTicks(seq, host), 17);
        EXPECT_TRUE(host.aborted);
        EXPECT_EQ(host.abortWay, AbortWay::ReadChar);
        ASSERT_GE(host.lines.size(), 2u);
        EXPECT_EQ(host.lines[host.lines.size() - 2],
                  " UNABLE TO START PILVAR... ABORTING ORVEN STARTUP!");
        EXPECT_EQ(host.lines.back(), " ");
        EXPECT_EQ(host.Reason(), host.lines[host.lines.size() - 2]);
        EXPECT_EQ(host.Count("poll:PilvarState.dat"), 0);
    }
    {
        // The reason the start gives comes first, and is read with the abort.
        RecordingHost host;
        host.startWorks[0] = false;
        host.startWhy[0] = "NOXEL IS NEITHER BESIDE ORVEN NOR ON THE PATH";
        StartupSequence seq(host);
        EXPECT_EQ(RunTicks(seq, host), 2);
        ASSERT_GE(host.lines.size(), 2u);
        EXPECT_EQ(host.lines[host.lines.size() - 2], " " + host.startWhy[0]);
        EXPECT_EQ(host.lines.back(), " UNABLE TO START NOXEL... ABORTING ORVEN STARTUP!");
        EXPECT_EQ(host.Reason(), host.lines[host.lines.size() - 2]);
    }
}

// The working directory is taken on the first tick, before any relay or
// state file is touched; when it cannot be taken start-up ends there, its
// lines left up to be read as for a relay that ends.
TEST(StartupSequence, TakesTheDirectoryFirstAndEndsThereWhenItCannot) {
    RecordingHost host;
    host.probe = BothPresent();
    StartupSequence seq(host);
    RunTicks(seq, host);
    EXPECT_EQ(host.TickOf("claim"), 1);
    EXPECT_EQ(host.Count("claim"), 1);
    EXPECT_LT(host.TickOf("claim"), host.TickOf("remove:NoxelState.dat"));
    EXPECT_TRUE(seq.Done());

    RecordingHost taken;
    taken.directoryFree = false;
    StartupSequence refused(taken);
    EXPECT_EQ(RunTicks(refused, taken), 1);
    EXPECT_TRUE(taken.aborted);
    EXPECT_EQ(taken.abortWay, AbortWay::Pause);
    EXPECT_EQ(taken.Reason(), " DIRECTORY TAKEN");
    const std::vector<std::string> tail = {" DIRECTORY TAKEN", " ", kPauseNotice, " "};
    ASSERT_GE(taken.lines.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(taken.lines.end() - 4, taken.lines.end()), tail);
    ASSERT_FALSE(taken.events.empty());
    EXPECT_EQ(taken.events.back().what, "abort");
    for (const Event& e : taken.events)
        EXPECT_TRUE(e.what.rfind("line:", 0) == 0 || e.what == "claim" || e.what == "abort")
            << e.what;
    EXPECT_FALSE(refused.Done());
}

// A relay that ends during start-up ends it on the next tick with the lines
// that say how, whatever step is waiting: no further wait, poll or start;
// the lines stay up for the operator to read.
TEST(StartupSequence, ARelayThatEndsEndsStartUpAtTheNextTickWithItsLines) {
    struct Case {
        const char* name;
        int slot;
        int endsAt;
        bool noxelFilePresent;
    };
    // Tick 2 starts Noxel, 16 polls it first, 17 starts Pilvar, 19 polls it.
    for (const Case& c : {Case{"noxel on an idle tick", 0, 5, true},
                          Case{"noxel while its poll misses", 0, 20, false},
                          Case{"noxel while pilvar starts", 0, 18, true},
                          Case{"pilvar before its poll", 1, 18, true}}) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        host.endsAt[c.slot] = c.endsAt;
        host.probe = [&](const std::string& path, int, std::string& text) {
            if (path == "NoxelState.dat" && !c.noxelFilePresent) return false;
            return Present(path == "NoxelState.dat" ? "NoxelUp" : "PilvarUp", text);
        };
        StartupSequence seq(host);
        EXPECT_EQ(RunTicks(seq, host), c.endsAt);
        EXPECT_TRUE(host.aborted);
        EXPECT_EQ(host.abortWay, AbortWay::Pause);
        const std::string ended = "line: RELAY " + std::to_string(c.slot) + " ENDED";
        EXPECT_EQ(host.TickOf(ended), c.endsAt);
        const std::vector<std::string> tail = {" RELAY " + std::to_string(c.slot) + " ENDED",
                                               "    its last line",
                                               " ABORTING ORVEN STARTUP!",
                                               " ",
                                               kPauseNotice,
                                               " "};
        ASSERT_GE(host.lines.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(host.lines.end() - tail.size(), host.lines.end()), tail);
        EXPECT_EQ(host.Reason(), tail.front());
        EXPECT_EQ(host.events.back().what, "abort");
        for (const Event& e : host.events) {
            if (e.tick == c.endsAt) {
                EXPECT_TRUE(e.what.rfind("line:", 0) == 0 || e.what == "abort") << e.what;
            }
        }
        EXPECT_FALSE(seq.Done());
    }
}

// The state file's first line, at most nine characters with its line end
// kept; a missing file, or a FIFO or folder at its name, reads as absent at
// once.
TEST(StateFileHead, ReadsTheFirstLineOfARegularFileOnly) {
    const ScratchDir dir;
    const std::pair<std::string, std::string> files[] = {
        {"1\n", "1\n"},
        {"ready", "ready"},
        {"ab\ncd\n", "ab\n"},
        {"123456789012", "123456789"},
        {"", ""},
        {std::string("a\0b\n", 4), "a"},
    };
    for (const auto& [text, head] : files) {
        const std::string path = dir.file("state");
        ASSERT_TRUE(WriteFile(path, text));
        std::string got = "stale";
        EXPECT_TRUE(ReadStateFileHead(path.c_str(), got)) << text;
        EXPECT_EQ(got, head);
    }
    for (const Unreadable& u : UnreadableKinds()) {
        const std::string path = dir.file(std::string("state.") + u.what);
        ASSERT_TRUE(u.make(path)) << u.what;
        TestLimit bound("the state file reads", 10000);
        Doing step(std::string("reading a state file that is ") + u.what);
        std::string got;
        EXPECT_FALSE(ReadStateFileHead(path.c_str(), got)) << u.what;
    }
}

}  // namespace

}  // namespace orven::testing
