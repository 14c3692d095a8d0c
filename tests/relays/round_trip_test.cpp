// Both relays together without the console: commands posted into the
// to-model ring reach the emulated model through Pilvar, the model's new
// values come back through Noxel's data server into the value table, and
// the replies arrive in the response ring.
#include <gtest/gtest.h>

#include "RelayTestKit.h"

namespace orven::testing {

using namespace relays;

namespace {

TEST(Relays, CommandsChangeTheValuesTheConsoleReads) {
    HostAndDir hd("127.0.0.78");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat",
                 "009 H H HOLD_FLAG\n"
                 "010 W W WX_WIND_SPEED\n"
                 "008 G G GOX_VENT_HOOD\n");

    // Started as the console starts them: Noxel first, Pilvar once Noxel
    // has announced itself.
    RelayProcess noxel("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, 15000)) << noxel.output();
    RelayProcess pilvar("Pilvar", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return PilvarUp(hd.dir); }, 10000)) << pilvar.output();

    ShmTrackerEntry* t = AttachTracker("127.0.0.78");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(ReadyFlagsUp(t));
    ASSERT_EQ(tamsel::SharedLoad(t->ServerReady), 1u);
    char ditname[kSegmentNameSize];
    std::snprintf(ditname, sizeof ditname, "%s", t->DVSIndexTable);
    const auto* dit = static_cast<const DVSIndexTableEntry*>(ShmAttachP(ditname, 0, 0));
    ASSERT_NE(dit, nullptr);
    auto value = [&](int i) { return tamsel::SharedLoad(dit[i].Value); };
    ASSERT_TRUE(
        WaitFor([&] { return (tamsel::SharedLoad(dit[9].State) & kDvsInitialized) != 0; }, 5000));
    EXPECT_EQ(value(9), 0.0);

    EXPECT_EQ(PostAndWait(*t, "SET HOLD_FLAG ON;"), "OK\n");
    EXPECT_TRUE(WaitFor([&] { return value(9) == 1.0; }, 5000));
    EXPECT_EQ(PostAndWait(*t, "APPLY 2.5 TO WX_WIND_SPEED;"), "OK\n");
    EXPECT_TRUE(WaitFor([&] { return value(10) == 2.5; }, 5000));
    // A refused command changes nothing and still gets its reply, in order.
    EXPECT_EQ(PostAndWait(*t, "APPLY 2.5 TO NO_SUCH_NAME;"), "NO SUCH NAME\n");
    EXPECT_EQ(PostAndWait(*t, "SET GOX_VENT_HOOD ON;"), "OK\n");
    EXPECT_TRUE(WaitFor([&] { return value(8) == 1.0; }, 5000));
    EXPECT_EQ(value(9), 1.0);
    EXPECT_EQ(value(10), 2.5);
    EXPECT_EQ(t->ResponseFifoIn, 4u);

    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());
    ShmDetachP(const_cast<DVSIndexTableEntry*>(dit));
    ShmDetachP(t);
}

}  // namespace

}  // namespace orven::testing
