// Every row of the relays' table of ends, reached by a real run of the relay
// that meets it: the relay ends with the row's status, which is not 0 (a
// relay that works never ends by itself, so every end is a failure), and
// says the row's line. A row that no run below reaches fails.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "FileFacts.h"
#include "RelayTestKit.h"
#include "SessionMark.h"

namespace orven::testing {

using namespace relays;
using tamsel::RelayEnd;

namespace {

constexpr int kEndMs = 30000;
constexpr int kUpMs = 15000;

struct Ended {
    int status = -1;
    std::string output;
};

Ended EndOf(RelayProcess& relay) {
    Ended e;
    e.status = relay.wait(kEndMs);
    e.output = relay.output();
    return e;
}

const char* const kNames = "001 A A HOLD_FLAG\n";

// Beside a console (here another process of the test holding the
// directory's mark) that did not start it.
Ended BesideAnotherConsole(const char* relay) {
    ScratchDir dir("relays", ScratchDir::kEnter);
    const std::string mark = dir.file(CONSOLE_MARK_FILE);
    ChildProcess console = ChildProcess::Fork([&] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        process::HeldMark held;
        process::TakeSessionMark(mark.c_str(), held);
        if (!held.Held()) _exit(1);
        for (;;) pause();
    });
    if (!WaitFor([&] { return process::LookAtSessionMark(mark.c_str()).holder == console.pid(); },
                 5000))
        return {};
    RelayProcess p(relay, dir.path());
    return EndOf(p);
}

// Any argument: Pilvar says why its address file failed only then.
std::vector<std::string> Said(const char* relay) {
    return std::string(relay) == "Pilvar" ? std::vector<std::string>{"d"}
                                          : std::vector<std::string>{};
}

Ended NoAddressFile(const char* relay) {
    ScratchDir dir("relays", ScratchDir::kEnter);
    RelayProcess p(relay, dir.path(), Said(relay));
    return EndOf(p);
}

Ended NoHostToken(const char* relay) {
    ScratchDir dir("relays", ScratchDir::kEnter);
    dir.writeAddress("  ");
    RelayProcess p(relay, dir.path(), Said(relay));
    return EndOf(p);
}

// A host on `address` (with `host_args`), a names file, and for Pilvar the
// tracker Noxel would have made.
struct Setting : HostAndDir {
    Setting(const char* relay, const char* address, std::vector<std::string> host_args = {})
        : HostAndDir(address, std::move(host_args)) {
        dir.write(files::kNames.path, kNames);
        if (std::string(relay) == "Pilvar") tracker.emplace(address);
    }
    std::optional<TestTracker> tracker;
};

Ended StateFileUnwritable(const char* relay, const char* address) {
    Setting s(relay, address);
    const char* state = std::string(relay) == "Noxel" ? NOXEL_STATE_FILE : PILVAR_STATE_FILE;
    s.dir.write(std::string(state) + "/kept", "kept");
    RelayProcess p(relay, s.dir.path());
    return EndOf(p);
}

Ended RunIn(const char* relay, const char* address, std::vector<std::string> host_args,
            void (*prepare)(const ScratchDir&) = nullptr) {
    Setting s(relay, address, std::move(host_args));
    if (prepare) prepare(s.dir);
    RelayProcess p(relay, s.dir.path());
    return EndOf(p);
}

// The descriptor a working Noxel holds its view of the name directory
// through (to name records): of the descriptors open on that file once it
// has announced itself (the data server's, this view, the name lookup's,
// in that order) the second highest. -1 when it did not announce itself.
int NameDirectoryViewOfAWorkingNoxel(const ScratchDir& dir, const std::string& address) {
    RelayProcess p("Noxel", dir.path());
    if (!WaitFor([&] { return NoxelUp(dir); }, kUpMs)) return -1;
    const std::string fds = "/proc/" + std::to_string(p.pid()) + "/fd";
    const std::filesystem::path rit =
        std::filesystem::canonical(dir.path()) / SegmentFile(address, NAME_DIRECTORY_SEGMENT);
    std::vector<int> on;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fds, ec))
        if (std::filesystem::read_symlink(e.path(), ec) == rit)
            on.push_back(std::atoi(e.path().filename().c_str()));
    p.stop();
    std::filesystem::remove(dir.file(NOXEL_STATE_FILE));
    if (on.size() != 3) return -1;
    std::sort(on.begin(), on.end());
    return on[1];
}

struct Reach {
    RelayEnd end;
    const char* relay;
    const char* how;
    Ended (*run)();
};

const Reach kReaches[] = {
    {RelayEnd::kNotThisConsolesRelay, "Noxel", "beside another console",
     [] { return BesideAnotherConsole("Noxel"); }},
    {RelayEnd::kNotThisConsolesRelay, "Pilvar", "beside another console",
     [] { return BesideAnotherConsole("Pilvar"); }},
    {RelayEnd::kNoAddressFile, "Noxel", "no address file", [] { return NoAddressFile("Noxel"); }},
    {RelayEnd::kNoAddressFile, "Pilvar", "no address file", [] { return NoAddressFile("Pilvar"); }},
    {RelayEnd::kNoHostToken, "Noxel", "an empty address file", [] { return NoHostToken("Noxel"); }},
    {RelayEnd::kNoHostToken, "Pilvar", "an empty address file",
     [] { return NoHostToken("Pilvar"); }},
    {RelayEnd::kStateFileUnwritable, "Noxel", "a folder at the state file's name",
     [] { return StateFileUnwritable("Noxel", "127.0.16.1"); }},
    {RelayEnd::kStateFileUnwritable, "Pilvar", "a folder at the state file's name",
     [] { return StateFileUnwritable("Pilvar", "127.0.16.2"); }},
    {RelayEnd::kNoModel, "Noxel", "no model running",
     [] {
         return RunIn("Noxel", "127.0.16.3", {"--models", "0"});
     }},
    {RelayEnd::kNamesFileRefused, "Noxel", "no names file",
     [] {
         return RunIn("Noxel", "127.0.16.4", {}, [](const ScratchDir& d) {
             std::filesystem::remove(d.file(files::kNames.path));
         });
     }},
    {RelayEnd::kTooManyNames, "Noxel", "one name more than the model may announce",
     [] {
         return RunIn("Noxel", "127.0.16.5", {}, [](const ScratchDir& d) {
             std::string lines;
             for (int i = 0; i <= kMaxModelNames; ++i) lines += "a\n";
             d.write(files::kNames.path, lines);
         });
     }},
    {RelayEnd::kDataChannelNotOpened, "Noxel", "the model unhealthy from the first connection",
     [] {
         return RunIn("Noxel", "127.0.16.6", {"-c", "after models 1 healthy 0"});
     }},
    {RelayEnd::kCommandChannelNotOpened, "Noxel", "the model unhealthy from the second connection",
     [] {
         return RunIn("Noxel", "127.0.16.7", {"-c", "after models 2 healthy 0"});
     }},
    {RelayEnd::kServedByAnother, "Noxel", "a second Noxel beside a working one",
     [] {
         Setting s("Noxel", "127.0.16.8");
         RelayProcess first("Noxel", s.dir.path());
         if (!WaitFor([&] { return NoxelUp(s.dir); }, kUpMs)) return Ended{};
         RelayProcess second("Noxel", s.dir.path());
         return EndOf(second);
     }},
    {RelayEnd::kCannotAttach, "Noxel", "no descriptor left for the name directory",
     [] {
         // A limit at the number that view takes leaves no room for it.
         Setting s("Noxel", "127.0.16.9");
         const int view = NameDirectoryViewOfAWorkingNoxel(s.dir, "127.0.16.9");
         if (view < 0) return Ended{};
         RelayProcess p("Noxel", s.dir.path(), {}, {}, -1, view);
         return EndOf(p);
     }},
    {RelayEnd::kDataChannelFailed, "Noxel", "the data server ends on a broken block",
     [] {
         Setting s("Noxel", "127.0.16.10");
         RelayProcess p("Noxel", s.dir.path());
         if (!WaitFor([&] { return NoxelUp(s.dir); }, kUpMs) ||
             s.host.control("next-block truncate") != "OK")
             return Ended{};
         return EndOf(p);
     }},
    {RelayEnd::kVantorLinkFailed, "Pilvar", "no model running, so no terminal port",
     [] {
         return RunIn("Pilvar", "127.0.16.11", {"--models", "0"});
     }},
    {RelayEnd::kTrackerMissing, "Pilvar", "started before Noxel made the tracker",
     [] {
         HostAndDir hd("127.0.16.12");
         RelayProcess p("Pilvar", hd.dir.path());
         return EndOf(p);
     }},
};

// The row's line is in the output, each detail any text within its line.
bool SaysTheLine(const std::string& output, std::string_view line) {
    std::vector<std::string_view> pieces;
    for (size_t at = 0;;) {
        const size_t next = line.find("%s", at);
        pieces.push_back(line.substr(at, next - at));
        if (next == std::string_view::npos) break;
        at = next + 2;
    }
    for (size_t start = output.find(pieces[0]); start != std::string::npos;
         start = output.find(pieces[0], start + 1)) {
        size_t at = start + pieces[0].size();
        bool whole = true;
        for (size_t i = 1; whole && i < pieces.size(); ++i) {
            const size_t next = output.find(pieces[i], at);
            whole = next != std::string::npos && output.find('\n', at) >= next;
            at = next + pieces[i].size();
        }
        if (whole) return true;
    }
    return false;
}

class RelayEnds : public ::testing::TestWithParam<size_t> {};

TEST_P(RelayEnds, EveryRowIsReachedAndEndsAsItSays) {
    const tamsel::RelayEndRow& row = tamsel::kRelayEnds[GetParam()];
    int reached = 0;
    for (const Reach& r : kReaches) {
        if (r.end != row.end) continue;
        SCOPED_TRACE(std::string(r.relay) + ": " + r.how);
        ++reached;
        const Ended e = r.run();
        EXPECT_NE(e.status, 0) << e.output;
        EXPECT_EQ(e.status, row.status) << e.output;
        EXPECT_TRUE(SaysTheLine(e.output, row.line)) << "the line\n"
                                                     << row.line << "\nnot in\n"
                                                     << e.output;
    }
    EXPECT_GT(reached, 0) << "no run reaches this end: " << row.line;
}

INSTANTIATE_TEST_SUITE_P(Rows, RelayEnds,
                         ::testing::Range(size_t(0), std::size(tamsel::kRelayEnds)));

}  // namespace

}  // namespace orven::testing
