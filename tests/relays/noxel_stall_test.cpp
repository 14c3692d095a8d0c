// Noxel against model hosts that stop in the middle of an answer during its
// start-up and hold the connection open: every such read is bounded, so
// Noxel ends by its own rule with a line naming what did not arrive,
// without announcing itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RelayTestKit.h"

namespace orven::testing {

using namespace relays;

namespace {

struct Stall {
    const char* address;
    const char* stall;  // the host's control command
    std::string line;  // the line that names what did not arrive
};

TEST(NoxelStartUp, EndsWithALineWhenTheHostStallsInAnAnswer) {
    const std::vector<Stall> stalls = {
        {"127.0.7.10", "stall greeting 1", "ConnectToHubrin: Timed out waiting for handshake\n"},
        {"127.0.7.11", "stall greeting 7",
         "ConnectToHubrin: Timed out waiting for the prompt's zero byte\n"},
        {"127.0.7.12", "stall revision 2",
         "GetRunningModels: Timed out waiting for API rev from 127.0.7.12 port 2525\n"},
        {"127.0.7.13", "stall models 2",
         "GetRunningModels: Timed out waiting for model count from 127.0.7.13 port 2525\n"},
        // The first model record after 100 of its 280 bytes.
        {"127.0.7.14", "stall models 104",
         "GetRunningModels: Timed out waiting for model entries from 127.0.7.14 port 2525\n"},
        {"127.0.7.15", "stall names 6",
         "GetNameTable: Timed out waiting for DVS count from model server\n"},
        {"127.0.7.16", "stall names 52",
         "GetNameTable: Timed out waiting for name entries from model server\n"},
        {"127.0.7.17", "stall procs 40",
         "GetProcedureTable: Timed out waiting for proc entries from model server\n"},
    };
    // All at once: each run waits out its bound.
    std::vector<std::unique_ptr<HostAndDir>> hosts;
    std::vector<std::unique_ptr<RelayProcess>> relays;
    for (const Stall& s : stalls) {
        hosts.push_back(
            std::make_unique<HostAndDir>(s.address, std::vector<std::string>{"-c", s.stall}));
        ASSERT_TRUE(hosts.back()->host.ok()) << s.address << ": " << hosts.back()->host.error();
        hosts.back()->dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
        relays.push_back(std::make_unique<RelayProcess>("Noxel", hosts.back()->dir.path()));
    }
    for (std::size_t i = 0; i < stalls.size(); ++i) {
        const Stall& s = stalls[i];
        RelayProcess& noxel = *relays[i];
        EXPECT_EQ(noxel.wait(60000), 1) << s.stall << "\n" << noxel.output();
        const std::string out = noxel.output();
        EXPECT_NE(out.find(s.line), std::string::npos) << s.stall << "\n" << out;
        EXPECT_NE(out.find("Noxel Terminating\n"), std::string::npos) << s.stall << "\n" << out;
        // The host did stop there.
        const std::string answer = std::string(s.stall).substr(6);
        EXPECT_NE(hosts[i]->host.log().find("STALL " + answer), std::string::npos) << s.stall;
        EXPECT_FALSE(Exists(hosts[i]->dir.file(NOXEL_STATE_FILE))) << s.stall;
    }
    // Each folder was entered in turn: leave them last first.
    relays.clear();
    while (!hosts.empty()) hosts.pop_back();
}

}  // namespace

}  // namespace orven::testing
