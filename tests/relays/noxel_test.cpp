// Noxel as a process against an emulated model host: the happy path with
// its exact state file, ready flag and registrations, the names file rules,
// the removal of stale segment files, and the ends of its failure paths
// (each with its 4 s wait, so each case runs as a test of its own).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "FileFacts.h"
#include "RelayTestKit.h"

namespace orven::testing {

using namespace relays;

namespace {

constexpr int kUpMs = 15000;
// A user other than root, for what root's rights would let through.
constexpr int kOtherUser = 65534;

// The registration blocks the model terminal received: each as its kind
// and its indexes.
std::vector<std::string> Registrations(const ModelHostProcess& host) {
    std::vector<std::string> out;
    std::istringstream in(host.log());
    std::string l;
    while (std::getline(in, l)) {
        if (l.rfind("IMAGUI ", 0) != 0) continue;
        std::istringstream w(l.substr(7));
        std::string link, kind, count, rest;
        w >> link >> kind >> count;
        std::getline(w, rest);
        out.push_back(kind + ":" + rest);
    }
    return out;
}

// A segment named in the tracker, attached read-only.
template <class T>
const T* AttachNamed(const char* stored) {
    char name[kSegmentNameSize];
    std::snprintf(name, sizeof name, "%s", stored);
    return static_cast<const T*>(ShmAttachP(name, 0, 0));
}

double ValueAt(const DVSIndexTableEntry* dit, int index) {
    return tamsel::SharedLoad(dit[index].Value);
}

TEST(Noxel, RegistersItsNamesAnnouncesReadinessAndRelaysChanges) {
    HostAndDir hd("127.0.0.70", {"--period", "50"});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat",
                 "001 A A HOLD_FLAG\n"
                 "# a comment line between names\n"
                 "002\tB\tB\tet_lox_level\n"
                 "003 C C eclss:cabin_press trailing words\n"
                 " the list ends at a line beginning with a blank\n"
                 "004 D D GOX_VENT_HOOD\n");
    hd.dir.write(NOXEL_STATE_FILE, "an older, longer state file");
    // Files of an earlier run, nobody holding them.
    for (const char* s : {"T", "DIT", "RIT", "PT"})
        hd.dir.write(SegmentFile("127.0.0.70", s), "stale");

    RelayProcess noxel("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << noxel.output();
    EXPECT_EQ(ReadFile(hd.dir.file(NOXEL_STATE_FILE)), "NoxelUp");

    ShmTrackerEntry* t = AttachTracker("127.0.0.70");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(ReadyFlagsUp(t));
    EXPECT_EQ(tamsel::SharedLoad(t->ServerReady), 1u);
    EXPECT_EQ(tamsel::SharedLoad(t->num_threads_active), 1);
    EXPECT_EQ(t->tot_model_names, 12);
    EXPECT_EQ(t->RITCount, 12);
    EXPECT_EQ(t->DITCount, 12);
    EXPECT_STREQ(t->Local.Model, "SKYRANE");

    // One block with the three names in file order (HOLD_FLAG 9,
    // ET_LOX_LEVEL 5, ECLSS:CABIN_PRESS 7); the flush repeats the last.
    ASSERT_TRUE(hd.host.waitForLog("IMAGUI", 5000));
    EXPECT_EQ(Registrations(hd.host), std::vector<std::string>{"1: 9 5 7"});

    // Values arrive in the value table and the from-model ring.
    const auto* dit = AttachNamed<DVSIndexTableEntry>(t->DVSIndexTable);
    ASSERT_NE(dit, nullptr);
    ASSERT_EQ(hd.host.control("set HOLD_FLAG 7.5"), "OK");
    EXPECT_TRUE(WaitFor([&] { return ValueAt(dit, 9) == 7.5; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return tamsel::SharedLoad(t->FromModelFifoIn) >= 3u; }, 5000));
    // The first record went into slot 1; every block ends with the clock
    // record and the terminator.
    EXPECT_NE(t->FromModel[1].dvsindex, 0);
    bool terminator = false, clock = false;
    for (uint32_t s = 1; s <= std::min<uint32_t>(t->FromModelFifoIn, 149u); ++s) {
        terminator |= t->FromModel[s].dvsindex == -1;
        clock |= t->FromModel[s].dvsindex == 12;
        EXPECT_EQ(t->FromModel[s].type, 0);
    }
    EXPECT_TRUE(terminator);
    EXPECT_TRUE(clock);
    EXPECT_TRUE(WaitFor(
        [&] {
            for (uint32_t s = 0; s < 150; ++s)
                if (t->FromModel[s].dvsindex == 9 && t->FromModel[s].value == 7.5f) return true;
            return false;
        },
        5000));

    // The stale files are gone; the new ones are the new segments.
    EXPECT_GE(std::filesystem::file_size(hd.dir.file(SegmentFile("127.0.0.70", "T"))),
              sizeof(ShmTrackerEntry));
    // Without an argument the relay prints nothing.
    EXPECT_EQ(noxel.output(), "");
    EXPECT_TRUE(noxel.running());
    ShmDetachP(const_cast<DVSIndexTableEntry*>(dit));
    ShmDetachP(t);
}

TEST(Noxel, NamesFileRulesAndUnknownNames) {
    HostAndDir hd("127.0.0.71");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat",
                 "001 A A TORQ1_CHAMBER_PRESS\n"
                 "002 B B\n"  // three fields: 30 blanks
                 "003 C C " +
                     std::string(70, 'N') +
                     "\n"  // longer than any name
                     "004 D D WX_WIND_SPEED\n"
                     "005 E E NOT_IN_THE_MODEL\n"  // the last counted line
                     "006 F F HOLD_FLAG");  // no line end: not used
    RelayProcess noxel("Noxel", hd.dir.path(), {"diagnostics"});
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << noxel.output();
    ASSERT_TRUE(hd.host.waitForLog("IMAGUI", 5000));
    // The flush went with the last name the model knows, so the collected
    // registrations reached the model.
    EXPECT_EQ(Registrations(hd.host), std::vector<std::string>{"1: 2 10"});
    const std::string out = noxel.output();
    EXPECT_NE(out.find("END OF FILE REACHED, total model names = 5"), std::string::npos) << out;
    EXPECT_NE(out.find("RegisterName: Name not found: \"" + std::string(30, ' ') + "\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("RegisterName: Name too long"), std::string::npos) << out;
    EXPECT_NE(out.find("RegisterName: Name not found: \"NOT_IN_THE_MODEL\""), std::string::npos);
    EXPECT_EQ(out.find("HOLD_FLAG"), std::string::npos) << out;
    EXPECT_NE(out.find("Model Server address = 127.0.0.71"), std::string::npos);
}

TEST(Noxel, ListWithoutNamesStillAnnouncesReadiness) {
    HostAndDir hd("127.0.0.72");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", " blank first\n001 A A HOLD_FLAG\n");
    RelayProcess noxel("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << noxel.output();
    EXPECT_EQ(noxel.output(), "Found no names in ModelVariablesDataBase.dat\n");
    EXPECT_TRUE(noxel.running());
    // Once the relay has ended and the host has closed its links, the host
    // has read every line the relay sent.
    noxel.stop();
    auto links = [&](const char* state) {
        std::istringstream in(hd.host.log());
        int n = 0;
        for (std::string l; std::getline(in, l);)
            n += l.rfind("LINK ", 0) == 0 && l.ends_with(std::string(" ") + state);
        return n;
    };
    EXPECT_TRUE(
        WaitFor([&] { return links("OPEN") > 0 && links("CLOSED") == links("OPEN"); }, kUpMs))
        << hd.host.log();
    EXPECT_EQ(Registrations(hd.host), std::vector<std::string>{});
}

// Every failure ends with its lines, 4 s of waiting and status 1, without a
// state file.
void ExpectEnd(RelayProcess& p, const ScratchDir& dir, const std::string& lines) {
    EXPECT_EQ(p.wait(12000), 1) << p.output();
    EXPECT_EQ(p.output(), lines);
    EXPECT_GE(p.runMs(), 3900);
    EXPECT_LT(p.runMs(), 8000);
    EXPECT_FALSE(Exists(dir.file(NOXEL_STATE_FILE)));
}

TEST(Noxel, EndsWhenNoModelRuns) {
    HostAndDir hd("127.0.0.73", {"--models", "0"});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    RelayProcess noxel("Noxel", hd.dir.path());
    ExpectEnd(noxel, hd.dir,
              "No models running on 127.0.0.73 port 2525\n"
              "Choose a model first!\n"
              "Noxel Terminating\n");
}

// An address file that is missing, or a FIFO, folder or device at its name,
// ends it at once with the reason: nothing is waited on.
TEST(Noxel, EndsWithoutAReadableAddressFile) {
    std::vector<Unreadable> kinds = UnreadableKinds();
    kinds.push_back(
        {"device", [](const std::string& path) { return symlink("/dev/null", path.c_str()) == 0; },
         false});
    for (const Unreadable& u : kinds) {
        SCOPED_TRACE(u.what);
        ScratchDir dir("relays", ScratchDir::kEnter);
        ASSERT_TRUE(u.make(dir.file(MODEL_SERVER_ADDRESS_FILE)));
        RelayProcess noxel("Noxel", dir.path());
        ExpectEnd(noxel, dir,
                  std::string("Error opening modelserveraddress File\nmodelserveraddress: ") +
                      (u.regular ? "No such file or directory" : "not a regular file") + "\n");
    }
}

TEST(Noxel, EndsWithAnEmptyAddressFile) {
    ScratchDir dir("relays", ScratchDir::kEnter);
    dir.write(MODEL_SERVER_ADDRESS_FILE, "  \n\n");
    RelayProcess noxel("Noxel", dir.path());
    ExpectEnd(noxel, dir,
              "Cannot read the modelserveraddress file to retrieve IP address of host\n");
}

// A names file that is missing, or a FIFO or folder at its name, ends it
// with the reason, never waited on.
TEST(Noxel, EndsWithoutAReadableNamesFile) {
    HostAndDir hd("127.0.0.74");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    const std::string names = hd.dir.file("ModelVariablesDataBase.dat");
    for (const Unreadable& u : UnreadableKinds()) {
        SCOPED_TRACE(u.what);
        ASSERT_TRUE(u.make(names));
        RelayProcess noxel("Noxel", hd.dir.path());
        ExpectEnd(noxel, hd.dir,
                  std::string("ModelVariablesDataBase.dat: fopen: ") +
                      (u.regular ? "No such file or directory" : "not a regular file") +
                      "\nNoxel Terminating\n");
        std::filesystem::remove(names);
    }
}

// A names file larger than every name the model may announce can fill
// (131072 names on lines of the longest Noxel keeps, the byte cap of its
// table) is refused with the reason, read no further than that.
TEST(Noxel, EndsWithANamesFileLargerThanTheNamesCanFill) {
    HostAndDir hd("127.0.9.40");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    const std::string names = hd.dir.file("ModelVariablesDataBase.dat");
    ASSERT_TRUE(hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n"));
    // Holes read as zeros: 4 GB the disk does not hold.
    std::filesystem::resize_file(names, std::uintmax_t(4) << 30);
    RelayProcess noxel("Noxel", hd.dir.path());
    ExpectEnd(noxel, hd.dir,
              std::string(files::kNames.path) + ": fopen: larger than " +
                  std::to_string(files::kNames.bytes) + " bytes, the most 131072 names of " +
                  std::to_string(files::kNames.line + 1) +
                  " characters can fill\nNoxel Terminating\n");
}

// The most names the model may announce.
constexpr int kNameCap = 131072;

// A names file of more names than the model may announce (here short lines,
// well under the byte cap) is refused with its line before a name is
// registered or listed: each of these unknown names would print a line, and
// with the switch on each would be listed too.
TEST(Noxel, RefusesMoreNamesThanTheModelMayAnnounce) {
    HostAndDir hd("127.0.9.44");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    std::string over;
    for (int i = 0; i <= kNameCap; ++i) over += "a\n";
    ASSERT_TRUE(hd.dir.write("ModelVariablesDataBase.dat", over));
    const std::string refusal =
        "ModelVariablesDataBase.dat: more than 131072 names, the most the model may announce\n"
        "Noxel Terminating\n";
    {
        SCOPED_TRACE("quiet");
        RelayProcess noxel("Noxel", hd.dir.path());
        ExpectEnd(noxel, hd.dir, refusal);
    }
    {
        SCOPED_TRACE("diagnostics");
        RelayProcess noxel("Noxel", hd.dir.path(), {"d"});
        EXPECT_EQ(noxel.wait(12000), 1) << noxel.output();
        const std::string out = noxel.output();
        EXPECT_TRUE(out.ends_with(refusal)) << out;
        EXPECT_EQ(out.find("Fdid"), std::string::npos) << out.substr(0, 2000);
        EXPECT_EQ(out.find("Registering"), std::string::npos) << out.substr(0, 2000);
        EXPECT_LT(out.size(), 2000u) << out.substr(0, 2000);
    }
}

// A names file of exactly the most names the model may announce is taken
// whole: every name is registered and the relay announces itself.
TEST(Noxel, TakesAsManyNamesAsTheModelMayAnnounce) {
    HostAndDir hd("127.0.9.45");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    std::string names;
    for (int i = 0; i < kNameCap; ++i) names += "001 A A HOLD_FLAG\n";
    ASSERT_TRUE(hd.dir.write("ModelVariablesDataBase.dat", names));
    RelayProcess noxel("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << noxel.output();
    ASSERT_TRUE(hd.host.waitForLog("IMAGUI", 5000));
    EXPECT_EQ(Registrations(hd.host), std::vector<std::string>{"1: 9"});
    EXPECT_EQ(noxel.output(), "");
    EXPECT_TRUE(noxel.running());
}

// A name planted where the state file goes (ORVEN removed the earlier one)
// is replaced, never written through or waited on: a link to a file
// elsewhere, a link to nothing yet, a FIFO.
TEST(Noxel, StateFileReplacesWhatWasPlantedAtItsName) {
    HostAndDir hd("127.0.9.41");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    ExpectStateFileReplacesWhatWasPlanted("Noxel", hd.dir, NOXEL_STATE_FILE, NoxelUp, kUpMs);
}

// Another user's state file in a sticky folder that every user may write:
// the relay never replaces it, whether the folder lets it (run as root) or
// not (run as another user); it ends saying why and leaves the file.
TEST(Noxel, AnotherUsersStateFileInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can leave a file of one user for another";
    AddressLock lock("127.0.9.42");
    ModelHostProcess host("127.0.9.42");
    ASSERT_TRUE(host.ok()) << host.error();
    ScratchDir dir("relays", ScratchDir::kEnter, ScratchDir::kEveryUser);
    dir.writeAddress("127.0.9.42");
    dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const std::string state = dir.file(NOXEL_STATE_FILE);
    // The other user's run first: root's files of a run are not that user's
    // to remove.
    for (const int user : {kOtherUser, -1}) {
        SCOPED_TRACE(user < 0 ? "run as root" : "run as another user");
        const uid_t owner = user < 0 ? kOtherUser : 0;
        std::filesystem::remove(state);
        ASSERT_TRUE(WriteFile(state, "theirs") && chown(state.c_str(), owner, owner) == 0 &&
                    chmod(state.c_str(), 0644) == 0);
        RelayProcess noxel("Noxel", dir.path(), {}, {}, user);
        EXPECT_EQ(noxel.wait(kUpMs), 1) << noxel.output();
        EXPECT_EQ(noxel.output(),
                  "Error opening NoxelState.dat OUTPUT file!\n"
                  "NoxelState.dat: another user's file (uid " +
                      std::to_string(owner) +
                      ") is at the name\n"
                      "Press ENTER to continue...\n");
        EXPECT_EQ(ReadFile(state), "theirs");
    }
}

// A working directory that can no longer be written (made read-only after
// the console claimed it): Noxel says so, naming the first file it could
// not make there, and ends. Root writes any folder, so root runs it as
// another user.
TEST(Noxel, SaysWhenItsWorkingDirectoryCannotBeWritten) {
    AddressLock lock("127.0.9.46");
    ModelHostProcess host("127.0.9.46");
    ASSERT_TRUE(host.ok()) << host.error();
    ScratchDir dir("relays", ScratchDir::kEnter, ScratchDir::kEveryUser);
    ASSERT_TRUE(dir.writeAddress("127.0.9.46"));
    ASSERT_TRUE(dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n"));
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    RelayProcess noxel("Noxel", dir.path(), {}, {}, geteuid() == 0 ? kOtherUser : -1);
    ExpectEnd(noxel, dir,
              "ConnectToModel: the working directory cannot be written (Permission denied): the "
              "tracker file " +
                  SegmentFile("127.0.9.46", TRACKER_SEGMENT) +
                  " cannot be made\n"
                  "\nError  ConnectToModel for Data socket descriptor returned: -1\n"
                  "Noxel Terminating\n");
    EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
}

// A writable folder where another user's tracker file (0600, left by that
// user's run) stands at the name: Noxel names what is there, not the
// folder. Root opens any file, so root runs it as another user.
TEST(Noxel, NamesAnotherUsersTrackerFileAtItsName) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can leave a file of one user for another";
    AddressLock lock("127.0.9.49");
    ModelHostProcess host("127.0.9.49");
    ASSERT_TRUE(host.ok()) << host.error();
    ScratchDir dir("relays", ScratchDir::kEnter, ScratchDir::kEveryUser);
    ASSERT_TRUE(dir.writeAddress("127.0.9.49"));
    ASSERT_TRUE(dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n"));
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string tracker = SegmentFile("127.0.9.49", TRACKER_SEGMENT);
    ASSERT_TRUE(dir.write(tracker, "theirs"));
    ASSERT_EQ(chmod(dir.file(tracker).c_str(), 0600), 0);
    RelayProcess noxel("Noxel", dir.path(), {}, {}, kOtherUser);
    ExpectEnd(noxel, dir,
              "ConnectToModel: the tracker file " + tracker +
                  " cannot be made: another user's file (uid 0) is at the name\n"
                  "\nError  ConnectToModel for Data socket descriptor returned: -1\n"
                  "Noxel Terminating\n");
    EXPECT_EQ(ReadFile(dir.file(tracker)), "theirs");
    EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
}

// A second Noxel finds the model served by the first: it ends without
// touching the first one's tracker, and stale-file removal leaves the
// files that the first one maps.
TEST(Noxel, EndsWhenAnotherServerHoldsTheModel) {
    HostAndDir hd("127.0.0.75");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    RelayProcess first("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << first.output();
    ShmTrackerEntry* t = AttachTracker("127.0.0.75");
    ASSERT_NE(t, nullptr);
    const uint32_t in_before = tamsel::SharedLoad(t->FromModelFifoIn);
    std::filesystem::remove(hd.dir.file(NOXEL_STATE_FILE));

    RelayProcess second("Noxel", hd.dir.path(), {"d"});
    EXPECT_EQ(second.wait(20000), 1) << second.output();
    const std::string out = second.output();
    EXPECT_NE(out.find("waitforchanges: Model SKYRANE is already served by another data server\n"
                       "Noxel Terminating\n"),
              std::string::npos)
        << out;
    // No "OK" line: every segment file was still mapped by the first.
    EXPECT_EQ(out.find(" OK\n"), std::string::npos) << out;
    for (const char* s : {"T", "DIT", "RIT", "PT"})
        EXPECT_TRUE(Exists(hd.dir.file(SegmentFile("127.0.0.75", s)))) << s;
    EXPECT_FALSE(Exists(hd.dir.file(NOXEL_STATE_FILE)));
    EXPECT_EQ(tamsel::SharedLoad(t->ServerReady), 1u);
    EXPECT_GE(tamsel::SharedLoad(t->FromModelFifoIn), in_before);
    EXPECT_TRUE(first.running());
    ShmDetachP(t);
}

// The data server ends (here on a block that breaks off): it closes Noxel's
// channels, and the relay loop ends by its own rule, 4 s after its line.
TEST(Noxel, EndsWhenTheDataServerEnds) {
    HostAndDir hd("127.0.0.219", {"--period", "50"});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    RelayProcess noxel("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << noxel.output();
    ShmTrackerEntry* t = AttachTracker("127.0.0.219");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(ReadyFlagsUp(t));
    EXPECT_EQ(tamsel::SharedLoad(t->ServerReady), 1u);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(hd.host.control("next-block truncate"), "OK");
    EXPECT_EQ(noxel.wait(12000), 1) << noxel.output();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_GE(ms, 3900);
    EXPECT_LT(ms, 8000);
    const std::string out = noxel.output();
    EXPECT_NE(out.find("Data Server shutting down"), std::string::npos) << out;
    EXPECT_NE(out.find("waitforchanges: the data channel has failed\nNoxel Terminating\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(tamsel::SharedLoad(t->ServerReady), 0u);
    ShmDetachP(t);
}

// With the switch on, each stale file that goes away is named; one that
// another process still maps stays.
TEST(Noxel, StaleFileStillMappedStays) {
    HostAndDir hd("127.0.0.76");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    for (const char* s : {"T", "DIT", "PT"}) hd.dir.write(SegmentFile("127.0.0.76", s), "stale");
    std::string rit = SegmentName("127.0.0.76", NAME_DIRECTORY_SEGMENT);
    ASSERT_FALSE(rit.empty());
    void* held = ShmAttachP(rit.data(), tamsel::LIB_O_RDWR, 64);
    ASSERT_NE(held, nullptr);

    RelayProcess noxel("Noxel", hd.dir.path(), {"-d"});
    EXPECT_EQ(noxel.wait(20000), 1) << noxel.output();
    const std::string out = noxel.output();
    for (const char* s : {"T", "DIT", "PT"})
        EXPECT_NE(out.find(SegmentFile("127.0.0.76", s) + " OK\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(SegmentFile("127.0.0.76", "RIT") + " OK"), std::string::npos) << out;
    EXPECT_TRUE(Exists(hd.dir.file(SegmentFile("127.0.0.76", "RIT"))));
    // The held name directory keeps the new data server from building its
    // tables, so this run ends without announcing itself.
    EXPECT_NE(out.find("Noxel Terminating\n"), std::string::npos) << out;
    EXPECT_FALSE(Exists(hd.dir.file(NOXEL_STATE_FILE)));
    ShmDetachP(held);
}

// A host that announces more value indexes than the limit: the data server
// refuses to start with a line, and Noxel ends by its failure path.
TEST(Noxel, EndsWhenTheHostAnnouncesTooManyIndexes) {
    const std::string count = std::to_string(kMaxModelIndexes + 1);
    HostAndDir hd("127.0.2.8", {"-c", "count dvs " + count});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    RelayProcess noxel("Noxel", hd.dir.path());
    EXPECT_EQ(noxel.wait(30000), 1) << noxel.output();
    const std::string out = noxel.output();
    EXPECT_NE(out.find("GetNameTable: " + count + " value indexes, more than " +
                       std::to_string(kMaxModelIndexes) + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Noxel Terminating\n"), std::string::npos) << out;
    EXPECT_FALSE(Exists(hd.dir.file(NOXEL_STATE_FILE)));
}

// A stray write to the tracker's index count while Noxel serves changes
// nothing that Noxel writes: the server took the count once, at its start.
// Below the true count the clock record would get another index; far above
// it the clock would be stored outside the value table.
TEST(Noxel, StrayWriteToTheIndexCountChangesNothing) {
    HostAndDir hd("127.0.2.9", {"--period", "50"});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n");
    RelayProcess noxel("Noxel", hd.dir.path());
    ASSERT_TRUE(WaitFor([&] { return NoxelUp(hd.dir); }, kUpMs)) << noxel.output();
    ShmTrackerEntry* t = AttachTracker("127.0.2.9");
    ASSERT_NE(t, nullptr);
    const int32_t count = t->DITCount;
    const auto* dit = AttachNamed<DVSIndexTableEntry>(t->DVSIndexTable);
    ASSERT_NE(dit, nullptr);

    for (int32_t stray : {5, 1 << 30}) {
        SCOPED_TRACE(stray);
        tamsel::SharedStore(t->DITCount, stray);
        const double clock = ValueAt(dit, count);
        const uint32_t from = tamsel::SharedLoad(t->FromModelFifoIn);
        ASSERT_EQ(hd.host.control("set HOLD_FLAG " + std::to_string(stray)), "OK");
        ASSERT_TRUE(
            WaitFor([&] { return tamsel::SharedLoad(t->FromModelFifoIn) >= from + 40; }, 10000))
            << noxel.output();
        // Only the one name, the clock at its own index and the terminator.
        bool clock_seen = false, value_seen = false;
        for (uint32_t k = from + 1; k <= from + 40; ++k) {
            const auto& r = t->FromModel[k % 150];
            EXPECT_TRUE(r.dvsindex == 9 || r.dvsindex == count || r.dvsindex == -1) << r.dvsindex;
            clock_seen |= r.dvsindex == count;
            value_seen |= r.dvsindex == 9 && r.value == float(stray);
        }
        EXPECT_TRUE(clock_seen);
        EXPECT_TRUE(value_seen);
        EXPECT_GT(ValueAt(dit, count), clock);
        EXPECT_TRUE(noxel.running()) << noxel.output();
    }
    ShmDetachP(const_cast<DVSIndexTableEntry*>(dit));
    ShmDetachP(t);
}

}  // namespace

}  // namespace orven::testing
