// The main window's Display against the real relays and the emulated model
// host, in this process: a subsystem is busy before its console is built,
// so a second press while the console's opening box is up (the External
// Tank's warning) builds nothing.
#include "ConsoleFactory.h"
#include "MainInterface.h"
#include "MessageBox.h"
#include "RelayTestKit.h"
#include "SystemFacts.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <gtest/gtest.h>

#include <filesystem>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace {

using relaytest::RelayProcess;
using relaytest::WaitFor;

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
    const char* address = "127.0.0.144";
    const std::string sample = ORVEN_SAMPLE_DIR;
    orven::testing::XServer x(1280, 1024);
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("ORVEN_SPEECH", "off", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    relaytest::HostAndDir env(address, {}, sample + "/SkyraneModel.def");
    ASSERT_TRUE(env.host.ok()) << env.host.error();
    std::filesystem::copy(sample, env.dir.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    env.dir.writeAddress(address);
    env.dir.enter();
    RelayProcess noxel("Noxel", env.dir.path());
    ASSERT_TRUE(WaitFor([&] { return relaytest::Exists(env.dir.file(NOXEL_STATE_FILE)); }, 30000))
        << noxel.output();
    RelayProcess pilvar("Pilvar", env.dir.path());
    ASSERT_TRUE(WaitFor([&] { return relaytest::Exists(env.dir.file(PILVAR_STATE_FILE)); }, 30000))
        << pilvar.output();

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
