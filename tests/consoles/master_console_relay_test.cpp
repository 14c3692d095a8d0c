// The Master console in this process against the real relays and the
// emulated model host, looked at through its widgets: the LCC read-outs
// follow the model, the trace grows by about two lines a second and never
// past fifty, a command the model leaves unanswered is reported as no
// reply, and an APPLY too long for the command ring is refused.
#include <gtest/gtest.h>

#include "AnalogValueForm.h"
#include "ConsoleFactory.h"
#include "MasterConsole.h"
#include "MessageBox.h"
#include "ModelCommands.h"
#include "RelayTestKit.h"
#include "StatusLines.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Tabs.H>
#include <FL/x.H>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

using namespace std::chrono_literals;

const std::string kSample = ORVEN_SAMPLE_DIR;
const char* kAddress = "127.0.0.113";

std::vector<std::string> g_boxes;
void RecordBox(const char* caption, const char* text) {
    g_boxes.push_back(std::string(caption) + "|" + text);
}

// Runs the GUI loop until the condition holds or the time is over.
bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Fl::wait(0.05);
    }
    return true;
}

TEST(MasterConsoleWithRelays, ReadOutsTraceAndCommands) {
    XServer x(1280, 1024);
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("ORVEN_SPEECH", "off", 1);
    relays::SampleRelays relays(kAddress, kSample);
    ASSERT_TRUE(relays.ok()) << relays.error();
    auto& env = relays.env;

    fl_open_display();
    Fl::lock();
    msgbox::Handler previous = msgbox::SetHandler(RecordBox);
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    StatusLines status;
    db->SetStatusSink(&status);
    ASSERT_EQ(db->AttachModelServer(), 0) << relays.noxel->output();
    ASSERT_EQ(db->AttachNameDirectory(), 0);
    db->Clear();
    ASSERT_TRUE(db->ReadDataBaseFile());

    OrvenConsoleFactory factory;
    auto* console = dynamic_cast<MasterConsole*>(factory.CreateConsole(7, 445, 285, 835, 670));
    ASSERT_NE(console, nullptr);
    pthread_t threads[kMaxConsoleThreads] = {};
    ASSERT_EQ(factory.StartThreads(7, console, threads), 3);

    // LCC read-outs follow the model.
    Fl_Output* lcc = console->Output(183);
    ASSERT_NE(lcc, nullptr);
    ASSERT_EQ(env.host.control("set LCC_T1_PC 3500"), "OK");
    EXPECT_TRUE(Pump([&] { return std::string(lcc->value()) == "  FAIL"; }, 10s)) << lcc->value();
    EXPECT_EQ(lcc->color(), FL_RED);
    EXPECT_EQ(lcc->textcolor(), FL_BLACK);
    ASSERT_EQ(env.host.control("set LCC_T1_PC 3000"), "OK");
    EXPECT_TRUE(Pump([&] { return std::string(lcc->value()) == "GOOD"; }, 10s)) << lcc->value();
    EXPECT_EQ(lcc->color(), FL_BLACK);
    EXPECT_EQ(lcc->textcolor(), fl_rgb_color(0, 255, 0));

    // The trace: a traced LCC's column, about two lines a second, never more
    // than fifty lines.
    Fl_Browser* trace = console->TraceBrowser();
    console->TraceAddRemove(183, true);
    std::set<std::string> ticks;
    int most = 0;
    auto start = std::chrono::steady_clock::now();
    Pump(
        [&] {
            most = std::max(most, trace->size());
            if (trace->size() > 0) ticks.insert(trace->text(trace->size()));
            return std::chrono::steady_clock::now() - start >= 5s;
        },
        6s);
    EXPECT_GE(ticks.size(), 7u);
    EXPECT_LE(ticks.size(), 14u);
    ASSERT_GT(trace->size(), 0);
    EXPECT_NE(std::string(trace->text(trace->size())).find("\t\t@C255@c3000.00\t"),
              std::string::npos)
        << trace->text(trace->size());
    EXPECT_TRUE(Pump(
        [&] {
            most = std::max(most, trace->size());
            return trace->size() >= 49;
        },
        40s));
    Pump(
        [&] {
            most = std::max(most, trace->size());
            return false;
        },
        3s);
    EXPECT_LE(most, 50);

    // A command the model leaves unanswered: the relay's stored text counts
    // as no reply, and the status console names the command.
    ASSERT_EQ(env.host.control("replies none"), "OK");
    console->SetSelection(215, "LCC_WX_HOLD");
    EXPECT_EQ(console->SendSetOn(), commands::kNoReply);
    const std::string& last = status.Last();
    EXPECT_NE(last.find("SET LCC_WX_HOLD ON;"), std::string::npos) << last;
    ASSERT_EQ(env.host.control("replies default"), "OK");
    EXPECT_EQ(console->SendSetOff(), commands::kReplied);
    EXPECT_TRUE(env.host.waitForLog(" SET LCC_WX_HOLD OFF;", 5000));

    // The value form: a 25-digit value makes a command over 31 characters,
    // refused with the too-long box before anything is posted.
    console->SetSelection(183, db->records[183].name);
    console->OpenValueForm();
    AnalogValueForm* form = console->LastValueForm();
    g_boxes.clear();
    form->ValueInput()->value("1234567890123456789012345");
    EXPECT_EQ(form->SendValue(), commands::kRefused);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].rfind("Invalid Command - Please Try Again|", 0), 0u);
    form->ValueInput()->value("12.5");
    EXPECT_EQ(form->SendValue(), commands::kReplied);
    EXPECT_TRUE(env.host.waitForLog(" APPLY 12.5 TO LCC_T1_PC;", 5000));
    EXPECT_EQ(env.host.log().find("1234567890123456789012345"), std::string::npos);
    form->hide();

    // Once the console is hidden, its threads end.
    console->hide();
    EXPECT_TRUE(Pump([&] { return console->LiveThreads() == 0; }, 10s));

    // Shown again from an engine tab, it shows what a new console shows:
    // the LCC Monitor tab, its outputs empty in their colours as built.
    console->Tabs()->value(console->TabGroup(2));
    ASSERT_TRUE(factory.Reopen(7, console));
    EXPECT_EQ(console->ShownTab(), MasterConsole::kLccTab);
    EXPECT_STREQ(lcc->value(), "");
    EXPECT_EQ(lcc->color(), 32u);
    EXPECT_EQ(lcc->textcolor(), FL_GREEN);
    console->hide();
    msgbox::SetHandler(previous);
    db->SetStatusSink(nullptr);
}

}  // namespace

}  // namespace orven::testing
