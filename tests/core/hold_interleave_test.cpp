// The working directory's hold under every interleaving of its steps: two
// takers (processes of their own, each paused before every step of its
// hold) and an agent that renames fresh files over the lock file, removes
// the lock file or the mark, or plants another user's state file. A
// scheduler lets exactly one actor run to its next step, and a depth-first
// walk over its choices runs every interleaving but those that differ only
// in the order of steps that touch nothing in common: each step declares
// what it reads and writes, and the walk leaves out such orders with sleep
// sets, runs a step no later step of another depends on at once, and
// leaves out the runs that B starts, mirrors of those A starts. Every end
// asserts that no two hold, that a hold's mark is at its name and answers
// with the holder's pid, that the locked file was at the name once the
// mark was taken, and that no hold stands past another user's state file
// planted before its end (a walk of every order, not reduced).
#include "ChildProcess.h"
#include "LockFile.h"
#include "ScratchDir.h"
#include "SessionMark.h"
#include "TestSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace orven::testing {

namespace {

using process::DirectoryHold;
using process::HoldStep;

constexpr int kOtherUser = 65534;
constexpr int kReplyMs = 30000;

// What a step reads and writes: the lock file's name, the flocks, the
// mark's name (and the sockets at it), the session files.
enum Object : unsigned { kLockName = 1, kFlocks = 2, kMarkName = 4, kSessionFiles = 8 };
struct Footprint {
    unsigned reads = 0;
    unsigned writes = 0;
    ino_t locked = 0;  // with kFlocks, the file whose flock it takes or lets go of
};

// Flocks of different files are independent.
bool Independent(Footprint a, Footprint b) {
    if ((a.writes & b.writes & kFlocks) && a.locked == b.locked) return false;
    const unsigned aw = a.writes & ~kFlocks;
    const unsigned bw = b.writes & ~kFlocks;
    return (aw & (b.reads | b.writes)) == 0 && (bw & (a.reads | a.writes)) == 0;
}

// Each hold step, up to the next one (a failure path included), as
// LockFile.cpp and SessionMark.cpp run it.
Footprint Of(HoldStep step) {
    switch (step) {
        case HoldStep::kLookAtMark:
        case HoldStep::kTakeLook:
        case HoldStep::kLookAside:
        case HoldStep::kLookAfterLink: return {kMarkName, 0};
        case HoldStep::kLookAtSessionFiles:
        case HoldStep::kLookAtSessionFilesAgain: return {kSessionFiles, 0};
        // The mode a check of the opened file may set is read by no step.
        case HoldStep::kOpenLock:
        case HoldStep::kCheckOpenedLock:
        case HoldStep::kCheckLockName:
        case HoldStep::kCheckLockNameAgain: return {kLockName, 0};
        case HoldStep::kCreateLock: return {kLockName, kLockName};
        case HoldStep::kMoveAside:
        case HoldStep::kEndAside:
        case HoldStep::kLinkMark:
        case HoldStep::kLetGoOfMark: return {kMarkName, kMarkName};
        case HoldStep::kMakeMark: return {};  // under a name of the taker's own
        case HoldStep::kFlock:
        case HoldStep::kLetGoOfLock: return {0, kFlocks};  // of the file opened last
    }
    return {~0u, ~0u};
}

const char* NameOf(HoldStep step) {
    static const char* const names[] = {"look at mark",
                                        "look at session files",
                                        "open lock",
                                        "create lock",
                                        "check opened lock",
                                        "flock",
                                        "check lock name",
                                        "take: look",
                                        "move aside",
                                        "look aside",
                                        "end aside",
                                        "make mark",
                                        "link mark",
                                        "look after the link",
                                        "check lock name again",
                                        "look at session files again",
                                        "let go of mark",
                                        "let go of lock"};
    return names[static_cast<int>(step)];
}

// The end of a hold, as the taker tells it.
struct End {
    uint8_t result = 0;
    uint8_t lockHeld = 0;
    uint8_t markHeld = 0;
    uint8_t pad = 0;
    uint64_t lockInode = 0;
};
constexpr uint8_t kEnded = 0xff;

bool ReadAll(int fd, void* to, size_t n) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        pollfd w{fd, POLLIN, 0};
        if (poll(&w, 1, kReplyMs) != 1) return false;
        const ssize_t got = read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* from, size_t n) {
    return write(fd, from, n) == static_cast<ssize_t>(n);
}

// The taker's side: set in the child only.
int g_in = -1;
int g_out = -1;
bool g_pausing = false;

void Pause(HoldStep step) {
    if (!g_pausing) return;
    const auto b = static_cast<uint8_t>(step);
    char go = 0;
    if (!WriteAll(g_out, &b, 1) || read(g_in, &go, 1) != 1) _exit(3);
}

// A process that holds the directory when told to, paused before each
// step of its hold, and lets go when told to.
class Taker {
  public:
    Taker(const std::string& lock, const std::string& mark, const std::string& state) {
        int down[2];
        int up[2];
        if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) return;
        child_ = ChildProcess::Fork([=] {
            close(down[1]);
            close(up[0]);
            g_in = down[0];
            g_out = up[1];
            process::SetHoldHook(Pause);
            for (char order = 0; read(g_in, &order, 1) == 1;) {
                g_pausing = true;
                DirectoryHold hold =
                    process::HoldWorkingDirectory(lock.c_str(), mark.c_str(), {state.c_str()});
                g_pausing = false;
                End end{static_cast<uint8_t>(hold.result), hold.lock.Held(), hold.mark.Held(), 0,
                        0};
                struct stat st {};
                if (hold.lock.Held() && fstat(hold.lock.Fd(), &st) == 0) end.lockInode = st.st_ino;
                if (!WriteAll(g_out, &kEnded, 1) || !WriteAll(g_out, &end, sizeof end)) _exit(4);
                if (read(g_in, &order, 1) != 1) _exit(5);
                hold.mark.Release();
                hold.lock.Release();
                if (!WriteAll(g_out, "r", 1)) _exit(6);
            }
            _exit(0);
        });
        close(down[0]);
        close(up[1]);
        to_ = down[1];
        from_ = up[0];
    }
    ~Taker() {
        close(to_);
        close(from_);
    }
    Taker(const Taker&) = delete;
    Taker& operator=(const Taker&) = delete;

    pid_t pid() const { return child_.pid(); }
    bool ended() const { return ended_; }
    HoldStep next() const { return next_; }
    const End& end() const { return end_; }

    // Starts a hold, up to its first step.
    bool Start() {
        ended_ = false;
        return WriteAll(to_, "h", 1) && Await();
    }
    // Runs the step it is paused before, up to the next one or its end.
    bool Go() { return WriteAll(to_, "g", 1) && Await(); }
    bool LetGo() {
        char ack = 0;
        return WriteAll(to_, "r", 1) && ReadAll(from_, &ack, 1) && ack == 'r';
    }

  private:
    bool Await() {
        uint8_t b = 0;
        if (!ReadAll(from_, &b, 1)) return false;
        if (b != kEnded) {
            next_ = static_cast<HoldStep>(b);
            return true;
        }
        ended_ = true;
        return ReadAll(from_, &end_, sizeof end_);
    }

    ChildProcess child_;
    int to_ = -1;
    int from_ = -1;
    bool ended_ = true;
    HoldStep next_{};
    End end_{};
};

// The third actor: steps of its own, run in this process.
struct AgentStep {
    const char* name;
    Footprint footprint;
    std::function<bool(const std::string& dir)> run;
};

struct Walk {
    const char* name;
    std::vector<AgentStep> agent;
    // Made in the directory before each run.
    std::function<bool(const std::string& dir)> setUp;
    bool agentRemovesTheMark = false;
    bool agentPlantsAStateFile = false;
    // Whether orders of independent steps are left out: not where what is
    // asserted is when a step came (a file planted before a hold's end).
    bool reduce = true;
};

bool RenameAFreshFileOver(const std::string& dir) {
    const std::string fresh = dir + "/ORVEN.lock.fresh";
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    close(fd);
    return rename(fresh.c_str(), (dir + "/ORVEN.lock").c_str()) == 0;
}

bool Remove(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

// A mark of this user's that nothing listens at, as a killed holder leaves.
bool LeaveADeadMark(const std::string& dir) { return LeaveADeadUnixSocket(dir + "/ORVEN.mark"); }

bool PlantAnotherUsersStateFile(const std::string& dir) {
    const std::string file = dir + "/NoxelState.dat";
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool theirs = fchown(fd, kOtherUser, kOtherUser) == 0;
    close(fd);
    return theirs;
}

bool Empty(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool emptied = true;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") emptied = Remove(dir + "/" + name) && emptied;
    }
    closedir(d);
    return emptied;
}

struct Choice {
    int actor;  // 0 and 1 the takers, 2 the agent
    HoldStep step;  // a taker's
};

class Walker {
  public:
    Walker(const Walk& walk, int takers)
        : walk_(walk), lock_(dir_.file("ORVEN.lock")), mark_(dir_.file("ORVEN.mark")) {
        // Every step hands over from one process to another, which costs
        // least when they share one processor.
        sched_getaffinity(0, sizeof mask_, &mask_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
        for (int i = 0; i < takers; ++i)
            takers_.push_back(std::make_unique<Taker>(lock_, mark_, dir_.file("NoxelState.dat")));
    }

    ~Walker() { sched_setaffinity(0, sizeof mask_, &mask_); }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Walks every interleaving; the first fault found, with the
    // interleaving that shows it, else empty.
    std::string Run() {
        if (!Restart()) return fault_;
        Explore({});
        if (fault_.empty() && !Finish()) return fault_;
        return fault_;
    }
    int ends() const { return ends_; }
    int runs() const { return runs_; }

  private:
    struct Asleep {
        int actor;
        Footprint footprint;
    };

    int Actors() const { return static_cast<int>(takers_.size()) + 1; }
    bool Ended(int a) const {
        return a < static_cast<int>(takers_.size()) ? takers_[a]->ended()
                                                    : agentDone_ >= walk_.agent.size();
    }
    Footprint Pending(int a) const {
        if (a == static_cast<int>(takers_.size())) return walk_.agent[agentDone_].footprint;
        Footprint f = Of(takers_[a]->next());
        f.locked = opened_[a];
        return f;
    }
    std::string Named(const Choice& c) const {
        if (c.actor == static_cast<int>(takers_.size()))
            return std::string("agent: ") + walk_.agent[agentAt(c)].name;
        return std::string(1, static_cast<char>('A' + c.actor)) + ": " + NameOf(c.step);
    }
    // The agent's step a choice of it ran (its count of earlier ones).
    size_t agentAt(const Choice& c) const {
        size_t n = 0;
        for (const Choice& p : path_) {
            if (&p == &c) break;
            if (p.actor == c.actor) ++n;
        }
        return n;
    }
    std::string Interleaving() const {
        std::string s;
        for (const Choice& c : path_) s += "\n  " + Named(c);
        return s;
    }

    bool Fail(const std::string& what) {
        if (fault_.empty()) fault_ = what + " after:" + Interleaving();
        return false;
    }

    // Runs one step of `a`, noting what the lock file's name names after it.
    bool Step(int a) {
        const int takers = static_cast<int>(takers_.size());
        if (a < takers) {
            const HoldStep step = takers_[a]->next();
            if (!takers_[a]->Go()) return Fail("a taker did not answer");
            if (step == HoldStep::kLinkMark) linkedAt_[a] = static_cast<int>(lockNamed_.size());
            // A check that passed leaves the opened file at the name; one
            // that failed leads to another open first.
            if (step == HoldStep::kCheckOpenedLock) opened_[a] = NamedByTheLock();
            if (takers_[a]->ended()) endedAt_[a] = static_cast<int>(lockNamed_.size());
        } else {
            if (!walk_.agent[agentDone_].run(dir_.path())) return Fail("the agent's step failed");
            ++agentDone_;
            if (walk_.agentPlantsAStateFile) plantedAt_ = static_cast<int>(lockNamed_.size());
        }
        lockNamed_.push_back(NamedByTheLock());
        return true;
    }

    ino_t NamedByTheLock() const {
        struct stat st {};
        return lstat(lock_.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // Ends the run under way (any order) and starts the next, up to every
    // taker's first step.
    bool Restart() {
        if (!Finish()) return false;
        ++runs_;
        agentDone_ = 0;
        lockNamed_.clear();
        linkedAt_.assign(takers_.size(), -1);
        endedAt_.assign(takers_.size(), -1);
        opened_.assign(takers_.size(), 0);
        plantedAt_ = -1;
        if (!Empty(dir_.path())) return Fail("the directory could not be emptied");
        if (walk_.setUp && !walk_.setUp(dir_.path())) return Fail("the set-up failed");
        for (auto& t : takers_)
            if (!t->Start()) return Fail("a taker did not start");
        started_ = true;
        return true;
    }

    bool Finish() {
        if (!started_) return true;
        for (int a = 0; a < Actors(); ++a)
            while (!Ended(a))
                if (!Step(a)) return false;
        for (auto& t : takers_)
            if (!t->LetGo()) return Fail("a taker did not let go");
        started_ = false;
        return true;
    }

    // Replays `path_` in a fresh run: the same choices must meet the same
    // steps, or the walk is not deterministic.
    bool Replay() {
        const std::vector<Choice> path = path_;
        if (!Restart()) return false;
        path_.clear();
        for (const Choice& c : path) {
            const int takers = static_cast<int>(takers_.size());
            if (Ended(c.actor) || (c.actor < takers && takers_[c.actor]->next() != c.step))
                return Fail("a replay met another step");
            path_.push_back(c);
            if (!Step(c.actor)) return false;
        }
        return true;
    }

    bool Check() {
        ++ends_;
        int held = 0;
        for (const auto& t : takers_) held += t->end().result == DirectoryHold::kHeld;
        if (held > 1) return Fail("both hold");
        for (size_t i = 0; i < takers_.size(); ++i) {
            const Taker& t = *takers_[i];
            const std::string who = std::string(1, static_cast<char>('A' + i));
            if (t.end().result != DirectoryHold::kHeld) {
                if (t.end().lockHeld || t.end().markHeld)
                    return Fail(who + " keeps part of a refused hold");
                continue;
            }
            if (!t.end().lockHeld || !t.end().markHeld)
                return Fail(who + " holds without its lock or mark");
            if (!walk_.agentRemovesTheMark &&
                process::LookAtSessionMark(mark_.c_str()).holder != t.pid())
                return Fail(who + " holds, but the mark at the name is not its own");
            bool named = false;
            for (size_t s = static_cast<size_t>(linkedAt_[i]); s < lockNamed_.size(); ++s)
                named = named || lockNamed_[s] == t.end().lockInode;
            if (linkedAt_[i] < 0 || !named)
                return Fail(who +
                            " holds a lock file that was not at the name once its mark was taken");
            if (walk_.agentPlantsAStateFile && plantedAt_ < endedAt_[i])
                return Fail(who + " holds past another user's state file planted before its end");
        }
        return true;
    }

    // Whether `a`'s next step is independent of every step the other
    // actors may still take: the agent's that are left, and any of a taker
    // that has not ended (a flock of any file).
    bool Local(int a) const {
        Footprint f = Pending(a);
        f.locked = 0;
        const int takers = static_cast<int>(takers_.size());
        for (int b = 0; b < Actors(); ++b) {
            if (b == a || Ended(b)) continue;
            if (b == takers) {
                for (size_t s = agentDone_; s < walk_.agent.size(); ++s)
                    if (!Independent(f, walk_.agent[s].footprint)) return false;
                continue;
            }
            for (int k = 0; k <= static_cast<int>(HoldStep::kLetGoOfLock); ++k)
                if (!Independent(f, Of(static_cast<HoldStep>(k)))) return false;
        }
        return true;
    }

    void Explore(const std::vector<Asleep>& sleep) {
        if (!fault_.empty()) return;
        std::vector<int> choices;
        bool any = false;
        for (int a = 0; a < Actors(); ++a) {
            if (Ended(a)) continue;
            // The takers are alike and start alike: a run B starts is the
            // mirror of one A starts.
            if (path_.empty() && a == 1 && takers_.size() == 2) continue;
            any = true;
            bool asleep = false;
            for (const Asleep& s : sleep) asleep = asleep || s.actor == a;
            if (!asleep) choices.push_back(a);
        }
        if (!any) {
            Check();
            return;
        }
        // A step that no step the others may still take depends on is run
        // alone: every order of it among theirs comes to the same (a
        // persistent set of one).
        for (int a : choices) {
            if (!walk_.reduce || !Local(a)) continue;
            path_.push_back(
                {a, a < static_cast<int>(takers_.size()) ? takers_[a]->next() : HoldStep{}});
            const Footprint f = Pending(a);
            if (!Step(a)) return;
            std::vector<Asleep> next;
            for (const Asleep& s : sleep)
                if (Independent(s.footprint, f)) next.push_back(s);
            Explore(next);
            path_.pop_back();
            return;
        }
        std::vector<Footprint> pending(Actors());
        std::vector<HoldStep> steps(Actors());
        for (int a : choices) {
            pending[a] = Pending(a);
            if (a < static_cast<int>(takers_.size())) steps[a] = takers_[a]->next();
        }
        for (size_t i = 0; i < choices.size() && fault_.empty(); ++i) {
            const int a = choices[i];
            if (i > 0 && !Replay()) return;
            std::vector<Asleep> next;
            for (const Asleep& s : sleep)
                if (Independent(s.footprint, pending[a])) next.push_back(s);
            for (size_t j = 0; j < i && walk_.reduce; ++j)
                if (Independent(pending[choices[j]], pending[a]))
                    next.push_back({choices[j], pending[choices[j]]});
            path_.push_back({a, steps[a]});
            if (!Step(a)) return;
            Explore(next);
            path_.pop_back();
        }
    }

    const Walk& walk_;
    cpu_set_t mask_{};
    ScratchDir dir_;
    std::string lock_;
    std::string mark_;
    std::vector<std::unique_ptr<Taker>> takers_;
    std::vector<Choice> path_;
    size_t agentDone_ = 0;
    std::vector<ino_t> lockNamed_;  // after each step of the run
    std::vector<int> linkedAt_;  // the index of each taker's last link
    std::vector<int> endedAt_;  // of each taker's last step
    std::vector<ino_t> opened_;  // the lock file each taker opened last
    int plantedAt_ = -1;
    bool started_ = false;
    int ends_ = 0;
    int runs_ = 0;
    std::string fault_;
};

const AgentStep kRename{
    "rename a fresh file over the lock file", {0, kLockName}, RenameAFreshFileOver};

const AgentStep kRemoveLock{"remove the lock file", {0, kLockName}, [](const std::string& d) {
                                return Remove(d + "/ORVEN.lock");
                            }};
const AgentStep kRemoveMark{"remove the mark", {0, kMarkName}, [](const std::string& d) {
                                return Remove(d + "/ORVEN.mark");
                            }};

struct Named {
    const char* test;
    Walk walk;
};
const Named kWalks[] = {
    {"Renamer", {"two takers and a renamer", {kRename, kRename}, {}}},
    {"RenamerBesideADeadMark",
     {"two takers and a renamer, beside a dead mark", {kRename}, LeaveADeadMark}},
    {"LockRemover", {"two takers and a remover of the lock file", {kRemoveLock}, {}}},
    {"MarkRemover", {"two takers and a remover of the mark", {kRemoveMark}, {}, true}},
    {"MarkRemoverBesideADeadMark",
     {"two takers and a remover of the mark, beside a dead mark",
      {kRemoveMark},
      LeaveADeadMark,
      true}},
};

class HoldInterleavings : public ::testing::TestWithParam<int> {};

TEST_P(HoldInterleavings, NoTwoHoldAndEveryHoldHasItsMark) {
    const Walk& w = kWalks[GetParam()].walk;
    Walker walker(w, 2);
    EXPECT_EQ(walker.Run(), "");
    EXPECT_GT(walker.ends(), 0);
    std::printf("%s: %d ends in %d runs\n", w.name, walker.ends(), walker.runs());
}

INSTANTIATE_TEST_SUITE_P(Walks, HoldInterleavings,
                         ::testing::Range(0, static_cast<int>(std::size(kWalks))),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(kWalks[i.param].test);
                         });

// Another user's state file planted at any step of a hold keeps it out.
TEST(HoldInterleaving, AStateFilePlantedBeforeTheHoldEndsKeepsItOut) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
    const Walk walk{
        "a taker and a planter",
        {{"plant another user's state file", {0, kSessionFiles}, PlantAnotherUsersStateFile}},
        {},
        false,
        true,
        false};
    Walker walker(walk, 1);
    EXPECT_EQ(walker.Run(), "");
    EXPECT_GT(walker.ends(), 0);
    std::printf("%s: %d ends in %d runs\n", walk.name, walker.ends(), walker.runs());
}

}  // namespace

}  // namespace orven::testing
