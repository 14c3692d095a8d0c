// Masters that stop in the middle of an answer and hold the connection:
// the start-up calls give up after their bound with a line naming what did
// not arrive, close the connection and keep nothing of the answer.
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "ShmToolsPOSIX.h"
#include "TamselTables.h"

namespace hubrin_test {
namespace {

constexpr const char* kStallHost = "127.0.7.20";

using HubrinStalls = HubrinTest;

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
    std::vector<std::unique_ptr<ModelHostProcess>> hosts;
    for (const Case& c : cases) {
        hosts.push_back(std::make_unique<ModelHostProcess>(
            kStallHost, std::vector<std::string>{"-c", c.stall}, "", kAnyPort));
        ASSERT_TRUE(hosts.back()->ok()) << c.stall << ": " << hosts.back()->error();
    }
    Capture out;
    std::vector<std::thread> calls;
    for (std::size_t i = 0; i < cases.size(); ++i)
        calls.emplace_back([&, i] { cases[i].result = cases[i].call(hosts[i]->masterPort()); });
    for (auto& t : calls) t.join();
    const std::string printed = out.take();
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

}  // namespace
}  // namespace hubrin_test
