// The main window's Display against the real relays and the emulated model
// host, in this process: a subsystem is busy before its console is built,
// so a second press while the console's opening box is up (the External
// Tank's warning) builds nothing.
#include "ConsoleFactory.h"
#include "MainInterface.h"
#include "MessageBox.h"
#include "RelayTestKit.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

MainInterface* g_main = nullptr;
int g_built = 0;

// The real factory, with the warning box pressing Display once more.
class PressAgainFactory : public OrvenConsoleFactory {
  public:
    Fl_Window* CreateConsole(int index, int x, int y, int w, int h) override {
        ++g_built;
        return OrvenConsoleFactory::CreateConsole(index, x, y, w, h);
    }
};

void PressDisplayAgain(const char*, const char*) { Display_cb(g_main->DisplayButton(3), g_main); }

TEST(DisplayBusy, SecondPressDuringTheWarningBuildsNothing) {
    relays::SampleWindowSession session("127.0.0.144", ORVEN_SAMPLE_DIR);
    ASSERT_TRUE(session.ok()) << session.error();

    Fl::lock();
    PressAgainFactory factory;
    MainInterface::SetConsoleFactory(&factory);
    g_main = new MainInterface(218, 785);
    g_main->end();
    g_main->show();
    Fl_Button* connect = g_main->ModelConnectButton(3);
    connect->value(1);
    ModelConnect_cb(connect, g_main);
    ASSERT_TRUE(g_main->DataBaseInitialised());
    ASSERT_EQ(g_main->State(3), 2);

    msgbox::Handler previous = msgbox::SetHandler(PressDisplayAgain);
    Display_cb(g_main->DisplayButton(3), g_main);
    msgbox::SetHandler(previous);
    EXPECT_EQ(g_built, 1);
    EXPECT_EQ(g_main->State(3), 3);
    ASSERT_NE(g_main->ConsoleWindow(3), nullptr);
    g_main->ConsoleWindow(3)->hide();
    MainInterface::SetConsoleFactory(nullptr);
}

}  // namespace

}  // namespace orven::testing
