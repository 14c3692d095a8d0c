// The console's data base against the real relays and the emulated model
// host serving the generated model: it attaches Noxel's segments, its
// commands travel through Pilvar to the model, each reply comes back in its
// own slot of the response ring, the new values reach the value table, and a
// command left without a reply neither hangs the console nor shifts the
// replies of the commands after it.
#include "ModelVariablesDataBase.h"
#include "RelayTestKit.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

// The status console's fonts are cached by the font library until the end;
// that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

using relays::RelayProcess;

const std::string kSample = ORVEN_SAMPLE_DIR;
const char* kAddress = "127.0.0.90";

// From the generated data base: a discrete variable and an analog one.
constexpr int kDiscreteIndex = 91;
const char* kDiscrete = "T1_PURGE_SEQ";
constexpr int kAnalogIndex = 17;
const char* kAnalog = "T1_MIX_RAT";

long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - since)
                                 .count());
}

class ConsoleCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(env_.host.ok()) << env_.host.error();
        // The data base reports on the status console, a window of its own.
        ASSERT_TRUE(x_.ok());
        setenv("DISPLAY", x_.display().c_str(), 1);
        std::filesystem::copy(kSample, env_.dir.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        env_.dir.writeAddress(kAddress);

        noxel_ = std::make_unique<RelayProcess>("Noxel", env_.dir.path());
        ASSERT_TRUE(WaitFor([&] { return Exists(env_.dir.file(NOXEL_STATE_FILE)); }, 30000))
            << noxel_->output();
        pilvar_ = std::make_unique<RelayProcess>("Pilvar", env_.dir.path());
        ASSERT_TRUE(WaitFor([&] { return Exists(env_.dir.file(PILVAR_STATE_FILE)); }, 30000))
            << pilvar_->output();

        db_ = std::make_unique<ModelVariablesDataBase>();
        ASSERT_EQ(db_->AttachModelServer(), 0) << noxel_->output();
        ASSERT_EQ(db_->AttachNameDirectory(), 0);
        ASSERT_NE(db_->ValueTable(), nullptr);
        ASSERT_GT(db_->ValueEntries(), kDiscreteIndex);
    }

    void TearDown() override {
        // SIGTERM, then SIGKILL after a second.
        if (pilvar_) pilvar_->stop();
        if (noxel_) noxel_->stop();
    }

    // The text of reply k, still in its slot after it was taken.
    std::string Reply(uint32_t k) const {
        const ResponseEntry& e = db_->Tracker()->ZEVA_Response[k % kResponseSlots];
        return std::string(e.response, strnlen(e.response, sizeof e.response));
    }

    // Posts a command as the consoles do and waits for its reply; gives the
    // wait's result and the command's count.
    int Send(const std::string& text, uint32_t& k,
             int timeoutMs = ModelVariablesDataBase::kReplyTimeoutMs) {
        k = relays::NextCommand(*db_->Tracker());
        if (db_->PostCommand(text.c_str(), 0) != 0) return -2;
        return db_->WaitResponse(0, timeoutMs);
    }

    bool ValueBecomes(int index, double want) const {
        return WaitFor([&] { return db_->ReadValue(index) == want; }, 5000);
    }

    XServer x_{1280, 1024};
    HostAndDir env_{kAddress, {}, kSample + "/SkyraneModel.def"};
    std::unique_ptr<RelayProcess> noxel_, pilvar_;
    std::unique_ptr<ModelVariablesDataBase> db_;
};

TEST_F(ConsoleCommands, SetAndApplyReachTheModelAndTheirRepliesComeBack) {
    struct Case {
        std::string command, name, modelValue;
        int index;
        double value;
    };
    const Case cases[] = {
        {std::string("SET ") + kDiscrete + " ON;", kDiscrete, "1", kDiscreteIndex, 1.0},
        {std::string("APPLY 2.5 TO ") + kAnalog + ";", kAnalog, "2.5", kAnalogIndex, 2.5},
    };
    uint32_t k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(Send(c.command, k), 0) << pilvar_->output();
        EXPECT_EQ(Reply(k), "OK\n");
        EXPECT_TRUE(env_.host.waitForLog(" " + c.command, 2000)) << env_.host.log();
        EXPECT_EQ(env_.host.control("get " + c.name).rfind("OK " + c.modelValue + " ", 0), 0u);
        EXPECT_TRUE(ValueBecomes(c.index, c.value)) << db_->ReadValue(c.index);
    }

    // The model's own answer to a name it does not know comes back as it is.
    ASSERT_EQ(Send("SET NO_SUCH_VARIABLE ON;", k), 0);
    EXPECT_EQ(Reply(k), "NO SUCH NAME\n");

    // The console's view of the values follows them as well.
    float seen = 0;
    db_->GetValue(kAnalogIndex, seen);
    EXPECT_EQ(seen, 2.5f);
}

TEST_F(ConsoleCommands, ASilentModelGetsTheRelaysStoredReplyAndTheNextReplyIsRight) {
    ASSERT_EQ(env_.host.control("replies none"), "OK");
    uint32_t k = 0;
    auto start = std::chrono::steady_clock::now();
    std::string off = std::string("SET ") + kDiscrete + " OFF;";
    // The relay gives up on the model first and stores its failure reply,
    // well inside the console's own bound.
    ASSERT_EQ(Send(off, k), 0);
    EXPECT_GE(ElapsedMs(start), 4000);
    EXPECT_LT(ElapsedMs(start), ModelVariablesDataBase::kReplyTimeoutMs);
    EXPECT_EQ(Reply(k), "NO REPLY FROM VANTOR\n");
    EXPECT_TRUE(env_.host.waitForLog(" " + off, 2000)) << env_.host.log();

    ASSERT_EQ(env_.host.control("replies default"), "OK");
    std::string apply = std::string("APPLY 3.25 TO ") + kAnalog + ";";
    ASSERT_EQ(Send(apply, k), 0);
    EXPECT_EQ(Reply(k), "OK\n");
    EXPECT_TRUE(ValueBecomes(kAnalogIndex, 3.25)) << db_->ReadValue(kAnalogIndex);
}

TEST_F(ConsoleCommands, AReplyThatComesTooLateIsNotTakenForTheNextCommand) {
    // A stopped relay answers nothing: the console gives up after its bound.
    uint32_t k = 0;
    std::string on = std::string("SET ") + kDiscrete + " ON;";
    ASSERT_TRUE(pilvar_->Signal(SIGSTOP));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(on, k), -1);
    EXPECT_GE(ElapsedMs(start), ModelVariablesDataBase::kReplyTimeoutMs - 100);
    ASSERT_TRUE(pilvar_->Signal(SIGCONT));

    // Its reply arrives afterwards; the next command still gets its own.
    ASSERT_TRUE(env_.host.waitForLog(" " + on, 5000)) << env_.host.log();
    std::string apply = std::string("APPLY 4.75 TO ") + kAnalog + ";";
    uint32_t next = 0;
    ASSERT_EQ(Send(apply, next), 0);
    EXPECT_EQ(next, k + 1);
    EXPECT_EQ(Reply(next), "OK\n");
    EXPECT_TRUE(ValueBecomes(kAnalogIndex, 4.75));
    EXPECT_TRUE(ValueBecomes(kDiscreteIndex, 1.0));
}

}  // namespace

}  // namespace orven::testing
