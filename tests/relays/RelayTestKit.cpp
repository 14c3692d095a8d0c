/*
 * Starts relay programs in scratch directories and gives tests access to the state files and
 * shared memory the relays work with. Launch settings are gathered first and handed to
 * ChildProcess, while readiness is judged from outside, by state files or by flags in the tracker
 * segment. The segment helpers all build their names from an address through one function, so a
 * test and a relay given the same address can meet. The sample classes stack these parts in a
 * fixed order, model host, sample files, then one relay after the other, and keep the first
 * failure as text for the test to check.
 */
#include "RelayTestKit.h"

#include "ScratchDir.h"

#include "SystemFacts.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace orven::testing::relays {

namespace {

// The program a relay runs as: run as another user, a copy in a folder
// every user can reach (the build's may lie below a folder only its owner
// may enter).
std::string ProgramFor(const std::string& program, int user) {
    if (user < 0) return BinPath(program);
    // Made on the first launch as another user and shared by later ones; a negative user never
    // gets here.
    static const ScratchDir reachable("relays", ScratchDir::kStay, ScratchDir::kEveryUser);
    const std::string copy = reachable.file(program);
    return CopyProgram(BinPath(program), copy) ? copy : BinPath(program);
}

Launch RelayLaunch(const std::string& program, const std::string& dir,
                   const std::vector<std::string>& args, const std::vector<std::string>& env,
                   int user, int open_files, const std::vector<std::string>& wrapper) {
    Launch launch;
    launch.user = user;
    launch.openFiles = open_files;
    // The wrapper's words come first, then the program, then its arguments. With an empty wrapper
    // the program itself is argv[0].
    launch.argv = wrapper;
    launch.argv.push_back(ProgramFor(program, user));
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.env = {"SIM_PORT"};
    launch.env.insert(launch.env.end(), env.begin(), env.end());
    launch.cwd = dir;
    // One file each: two runs of one relay in a folder write apart.
    static std::atomic<int> runs{0};
    launch.output = dir + "/" + program + "." + std::to_string(++runs) + ".out";
    return launch;
}

}  // namespace

RelayProcess::RelayProcess(const std::string& program, const std::string& dir,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& env, int user, int open_files,
                           const std::vector<std::string>& wrapper)
    : ChildProcess(RelayLaunch(program, dir, args, env, user, open_files, wrapper)) {}

// The whole content must equal the token, so a half-written file does not count as up.
bool NoxelUp(const ScratchDir& dir) {
    return ReadFile(dir.file(NOXEL_STATE_FILE)) == NOXEL_STATE_TOKEN;
}

bool PilvarUp(const ScratchDir& dir) {
    return ReadFile(dir.file(PILVAR_STATE_FILE)) == PILVAR_STATE_TOKEN;
}

void ExpectStateFileReplacesWhatWasPlanted(const std::string& program, const ScratchDir& dir,
                                           const char* state, bool (*up)(const ScratchDir&),
                                           int ms) {
    // A second folder keeps the planted target outside the relay's own directory.
    const ScratchDir away("relays_away");
    const std::string name = dir.file(state), elsewhere = away.file("target");
    for (const Planted& p : PlantedKinds()) {
        SCOPED_TRACE(p.what);
        std::filesystem::remove(name);
        std::filesystem::remove(elsewhere);
        ASSERT_TRUE(p.plant(name, elsewhere));
        // Noted after planting, which may itself create the target, so that LeftAsPlanted can
        // compare against this state.
        const bool target = Exists(elsewhere);
        RelayProcess relay(program, dir.path());
        // Read only once a regular file stands there: a reader at a FIFO
        // would let a relay that waits on it through.
        EXPECT_TRUE(WaitFor([&] { return IsRegularFile(name) && up(dir); }, ms)) << relay.output();
        EXPECT_TRUE(LeftAsPlanted(elsewhere, target));
        EXPECT_EQ(relay.output(), "");
        // The relay must be gone before the next round removes the file and plants at the same
        // name.
        relay.stop();
    }
}

std::string SegmentName(const std::string& address, const char* suffix) {
    char name[kShmNameMax];
    if (ShmFileGen(name, sizeof name, address.c_str(), HUBRIN_PORT, 0, suffix) != 0) return "";
    return name;
}

std::string SegmentFile(const std::string& address, const char* suffix) {
    std::string name = SegmentName(address, suffix);
    // Only the first character differs from the segment name. The check above is needed because an
    // empty string has no character to replace.
    if (!name.empty()) name[0] = SEGMENT_FILE_MARK;
    return name;
}

TestTracker::TestTracker(const std::string& address, bool with_name_directory) {
    std::string tname = SegmentName(address, TRACKER_SEGMENT);
    t_ = static_cast<ShmTrackerEntry*>(
        ShmAttachP(tname.data(), tamsel::LIB_O_RDWR, int(sizeof(ShmTrackerEntry))));
    if (t_ == nullptr) return;
    // Clears whatever an earlier user of the segment left, so it must come before the fields below
    // are filled in.
    ShmZeroP(t_);
    std::string rname = SegmentName(address, NAME_DIRECTORY_SEGMENT);
    std::snprintf(t_->RealIndexTable, sizeof t_->RealIndexTable, "%s", rname.c_str());
    if (with_name_directory)
        rit_ = ShmAttachP(rname.data(), tamsel::LIB_O_RDWR, int(sizeof(RealIndexTableEntry)));
    t_->RITCount = with_name_directory ? 1 : 0;
    t_->tot_model_names = t_->RITCount;
}

TestTracker::~TestTracker() {
    if (rit_) ShmDetachP(rit_);
    if (t_) ShmDetachP(t_);
}

// Unlike TestTracker this neither clears the segment nor detaches it; the caller owns the
// attachment and has to check for null.
ShmTrackerEntry* AttachTracker(const std::string& address) {
    std::string tname = SegmentName(address, TRACKER_SEGMENT);
    return static_cast<ShmTrackerEntry*>(ShmAttachP(tname.data(), tamsel::LIB_O_RDWR, 0));
}

bool ReadyFlagsUp(const ShmTrackerEntry* t) {
    return WaitFor(
        [&] {
            return tamsel::SharedLoad(t->ServerReady) == 1u &&
                   tamsel::SharedLoad(t->num_threads_active) == 1;
        },
        5000);
}

uint32_t NextCommand(const ShmTrackerEntry& t) { return tamsel::SharedLoad(t.ToModelFifoIn); }

// Failures come back as texts in angle brackets, so a test can compare the result directly. The
// post fills in k, which then picks out the reply to this very command.
std::string PostAndWait(ShmTrackerEntry& t, const std::string& command, int ms, uint32_t thr) {
    uint32_t k = 0;
    if (tamsel::RingPostCommand(t, command.c_str(), thr, &k) != 0) return "<not posted>";
    char reply[kResponseTextSize] = "";
    int got = 0;
    // Zero means no reply yet. Both a reply and a negative result end the wait, and got keeps the
    // last result for the checks below.
    WaitFor([&] { return (got = tamsel::RingTakeReply(t, thr, k, reply, sizeof reply)) != 0; }, ms,
            2);
    if (got == 0) return "<none>";
    if (got < 0) return "<overwritten>";
    return reply;
}

SampleRelays::SampleRelays(const std::string& address, const std::string& sample)
    : env(address, {}, sample + "/SkyraneModel.def") {
    if (!env.host.ok()) {
        error_ = "the model host: " + env.host.error();
        return;
    }
    std::error_code ec;
    std::filesystem::copy(sample, env.dir.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          ec);
    // The address is written after the copy, so that a file from the sample cannot replace it.
    if (ec || !env.dir.writeAddress(address)) {
        error_ = "the sample directory: " + ec.message();
        return;
    }
    const std::pair<const char*, const char*> relays[] = {{"Noxel", NOXEL_STATE_FILE},
                                                          {"Pilvar", PILVAR_STATE_FILE}};
    for (const auto& [name, state] : relays) {
        auto& relay = std::string(name) == "Noxel" ? noxel : pilvar;
        relay = std::make_unique<RelayProcess>(name, env.dir.path());
        // The second relay starts only once the first has its state file. Existence is enough
        // here; the token is not compared.
        if (!WaitFor([&] { return Exists(env.dir.file(state)); }, 30000)) {
            error_ = std::string(name) + " wrote no state file: " + relay->output();
            return;
        }
    }
}

SampleWindowSession::SampleWindowSession(const std::string& address, const std::string& sample)
    : x(1280, 1024), relays(address, sample) {
    if (!ok()) return;
    // These change the test process's own environment, replacing values already set. The relays
    // are running by now and keep the environment they started with.
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("ORVEN_SPEECH", "off", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    relays.env.dir.enter();
}

}  // namespace orven::testing::relays
