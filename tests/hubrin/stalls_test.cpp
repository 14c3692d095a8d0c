// Masters that stop in the middle of an answer and hold the connection:
// the start-up calls give up after their bound with a line naming what did
// not arrive, close the connection and keep nothing of the answer.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "ShmToolsPOSIX.h"
#include "TamselTables.h"

namespace orven::testing::hubrinpeer {

namespace {

constexpr const char* kStallHost = "127.0.7.20";
constexpr const char* kSlowHost = "127.0.9.3";

using HubrinStalls = HubrinTest;

// Starts a host on `address` for each fault (a control command), then runs
// call(i, port) for every host i at once and waits for all. The hosts, or
// none (after a test failure) when one did not come up.
std::vector<std::unique_ptr<ModelHostProcess>> OnHostsAtOnce(
    const char* address, const std::vector<std::string>& faults,
    const std::function<void(std::size_t i, int port)>& call) {
    std::vector<std::unique_ptr<ModelHostProcess>> hosts;
    for (const std::string& f : faults) {
        hosts.push_back(std::make_unique<ModelHostProcess>(
            address, std::vector<std::string>{"-c", f}, "", kAnyPort));
        if (!hosts.back()->ok()) {
            ADD_FAILURE() << f << ": " << hosts.back()->error();
            return {};
        }
    }
    std::vector<std::thread> calls;
    for (std::size_t i = 0; i < hosts.size(); ++i)
        calls.emplace_back([&, i] { call(i, hosts[i]->masterPort()); });
    for (auto& t : calls) t.join();
    return hosts;
}

// Each case on a host of its own, all at once: the stall, the call on a
// connection to that host (its result), and the line it must print.
TEST_F(HubrinStalls, CallsGiveUpWithALine) {
    ScratchDir work("hubrin", ScratchDir::kEnter);
    char rit[kShmNameMax];
    ASSERT_EQ(ShmFileGen(rit, sizeof rit, kStallHost, HUBRIN_PORT, 0, "RIT"), 0);
    const std::string ritFile = SEGMENT_FILE_MARK + std::string(rit + 1);
    struct Case {
        const char* stall;
        std::function<int(int port)> call;
        std::string line;  // "PORT" stands for the host's port
        int result = 0;
    };
    ModelTableEntry* models = reinterpret_cast<ModelTableEntry*>(1);
    TargetTableEntry* targets = reinterpret_cast<TargetTableEntry*>(1);
    int count = 0, names = 0, dvs = 0, targetCount = 0;
    std::vector<Case> cases = {
        {"stall greeting 1", [](int port) { return ConnectToHubrin(kStallHost, port, "Tamsel"); },
         "ConnectToHubrin: Timed out waiting for handshake\n"},
        {"stall greeting 7", [](int port) { return ConnectToHubrin(kStallHost, port, "Tamsel"); },
         "ConnectToHubrin: Timed out waiting for the prompt's zero byte\n"},
        {"stall models 104",
         [&](int port) { return GetRunningModels(kStallHost, port, -1, &models, &count); },
         "GetRunningModels: Timed out waiting for model entries from 127.0.7.20 port PORT\n"},
        {"stall names 52",
         [&](int port) {
             const int sd = ConnectToHubrin(kStallHost, port, "Tamsel");
             return sd < 0 ? -2 : GetNameTable(sd, 1, rit, &names, &dvs);
         },
         "GetNameTable: Timed out waiting for name entries from model server\n"},
        {"stall targets 10",
         [&](int port) {
             const int sd = ConnectToHubrin(kStallHost, port, "Tamsel");
             return sd < 0 ? -2 : GetAvailableTargets(sd, &targets, &targetCount);
         },
         "GetAvailableTargets: Timed out waiting for target entries\n"},
    };
    std::vector<std::string> stalls;
    for (const Case& c : cases) stalls.push_back(c.stall);
    Capture out;
    const auto hosts = OnHostsAtOnce(kStallHost, stalls, [&](std::size_t i, int port) {
        cases[i].result = cases[i].call(port);
    });
    const std::string printed = out.take();
    ASSERT_EQ(hosts.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string line = c.line;
        if (auto at = line.find("PORT"); at != std::string::npos)
            line.replace(at, 4, std::to_string(hosts[i]->masterPort()));
        EXPECT_EQ(c.result, -1) << c.stall;
        EXPECT_TRUE(Printed(printed, line)) << c.stall;
        EXPECT_TRUE(hosts[i]->waitForLog("STALL ", 1000)) << c.stall;
    }
    // Nothing of a cut answer is kept: no list, no half-filled segment.
    EXPECT_EQ(models, nullptr);
    EXPECT_EQ(targets, nullptr);
    EXPECT_FALSE(std::filesystem::exists(ritFile));
}

// Masters on a slow but live link: each answer comes in small pieces a few
// hundred ms apart, longer in all than the wait for a silent master. Each
// call takes its whole answer. Each case on a host of its own, all at once.
TEST_F(HubrinStalls, SlowButLiveMastersAreWaitedFor) {
    ScratchDir work("hubrin", ScratchDir::kEnter);
    char rit[kShmNameMax], pt[kShmNameMax];
    ASSERT_EQ(ShmFileGen(rit, sizeof rit, kSlowHost, HUBRIN_PORT, 0, "RIT"), 0);
    ASSERT_EQ(ShmFileGen(pt, sizeof pt, kSlowHost, HUBRIN_PORT, 0, "PT"), 0);
    struct Case {
        const char* pace;
        std::function<int(int port)> call;
        int result = -1;
        std::chrono::steady_clock::duration took{};
    };
    int revisionCount = 0, modelCount = 0, names = 0, dvs = 0, procs = 0, targetCount = 0;
    auto models = [](int* count) {
        return [count](int port) {
            ModelTableEntry* list = nullptr;
            const int sd = GetRunningModels(kSlowHost, port, -1, &list, count);
            std::free(list);
            if (sd >= 0) tamsel::socket_close(sd);
            return sd < 0 ? -1 : 0;
        };
    };
    // The revision (5 bytes) a byte every 1.5 s; the lists (76 to 1064
    // bytes) some 20 pieces a few hundred ms apart.
    std::vector<Case> cases = {
        {"pace revision 1500 1", models(&revisionCount)},
        {"pace models 300 12", models(&modelCount)},
        {"pace names 300 48",
         [&](int port) {
             const int sd = ConnectToHubrin(kSlowHost, port, "Tamsel");
             const int rc = sd < 0 ? -2 : GetNameTable(sd, 1, rit, &names, &dvs);
             if (rc == 0) tamsel::socket_close(sd);
             return rc;
         }},
        {"pace procs 300 8",
         [&](int port) {
             const int sd = ConnectToHubrin(kSlowHost, port, "Tamsel");
             const int rc = sd < 0 ? -2 : GetProcedureTable(sd, 1, pt, &procs);
             if (rc == 0) tamsel::socket_close(sd);
             return rc;
         }},
        {"pace targets 400 4",
         [&](int port) {
             const int sd = ConnectToHubrin(kSlowHost, port, "Tamsel");
             TargetTableEntry* list = nullptr;
             const int rc = sd < 0 ? -2 : GetAvailableTargets(sd, &list, &targetCount);
             std::free(list);
             if (rc >= 0) tamsel::socket_close(sd);
             return rc < 0 ? rc : 0;
         }},
    };
    std::vector<std::string> paces;
    for (const Case& c : cases) paces.push_back(c.pace);
    Capture out;
    const auto hosts = OnHostsAtOnce(kSlowHost, paces, [&](std::size_t i, int port) {
        const auto start = std::chrono::steady_clock::now();
        cases[i].result = cases[i].call(port);
        cases[i].took = std::chrono::steady_clock::now() - start;
    });
    EXPECT_TRUE(Printed(out.take(), ""));
    ASSERT_EQ(hosts.size(), cases.size());
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 0) << c.pace;
        // The pace made the answer longer than the wait: a limit on the
        // whole answer would have failed.
        EXPECT_GT(c.took, std::chrono::milliseconds(HUBRIN_ANSWER_WAIT_MS)) << c.pace;
    }
    EXPECT_EQ(revisionCount, 1);
    EXPECT_EQ(modelCount, 1);
    EXPECT_EQ(names, 12);
    EXPECT_EQ(dvs, 12);
    EXPECT_EQ(procs, 3);
    EXPECT_EQ(targetCount, 1);
}

}  // namespace

}  // namespace orven::testing::hubrinpeer
