// The Weather Statements list past the last statement, in this process
// against the real relays and the emulated model host: hints played after
// the last statement read (the sample holds kHintStatements, 25 as this
// test means) add no rows, and the last stays the list's last line, in
// view.
#include "ConsoleFactory.h"
#include "Counts.h"
#include "MainInterface.h"
#include "RelayTestKit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace orven::testing {

namespace {

// The real Weather console without its threads: only this test plays hints.
class NoThreadsFactory : public OrvenConsoleFactory {
  public:
    int StartThreads(int, Fl_Window*, pthread_t*) override { return 0; }
};

// A player whose passages end at once.
class InstantPlayer : public HintPlayer {
  public:
    explicit InstantPlayer(Fl_Widget* w) : widget_(w) {}
    Fl_Widget* Widget() override { return widget_; }
    void Start() override {}
    void SetStartFrame(int) override {}
    void SetEndFrame(int) override {}
    bool Playing() override { return false; }
    double PassageSeconds() override { return 0.0; }

  private:
    Fl_Widget* widget_;
};

HintPlayer* MakeInstant(int x, int y, int w, int h, const char*) {
    return new InstantPlayer(new Fl_Box(x, y, w, h));
}

TEST(HintStatements, HintsPastTheLastStatementKeepItInView) {
    relays::SampleWindowSession session("127.0.15.3", ORVEN_SAMPLE_DIR);
    ASSERT_TRUE(session.ok()) << session.error();

    Fl::lock();
    NoThreadsFactory factory;
    MainInterface::SetConsoleFactory(&factory);
    MainInterface::SetHintPlayerMaker(MakeInstant);
    auto* main = new MainInterface(218, 785);
    main->end();
    main->show();
    Fl_Button* connect = main->ModelConnectButton(kWeatherRow);
    connect->value(1);
    ModelConnect_cb(connect, main);
    ASSERT_TRUE(main->DataBaseInitialised());
    Display_cb(main->DisplayButton(kWeatherRow), main);
    Fl_Window* weather = main->ConsoleWindow(kWeatherRow);
    ASSERT_NE(weather, nullptr);
    Fl_Browser* list = factory.HintStatementList(weather);
    ASSERT_NE(list, nullptr);

    // Statement 0 first (a start frame of 0), then the rest, then three past
    // the last, from a thread as a console's hint thread plays them.
    std::atomic<bool> done{false};
    std::atomic<int> played{0};
    std::thread hints([&] {
        for (int i = 0; i < kHintStatements + 3; ++i)
            played += main->PlayHint(i == 0 ? 0 : 100 + i, 110 + i);
        done = true;
    });
    while (!done) Fl::wait(0.05);
    hints.join();
    Fl::wait(0.1);
    EXPECT_EQ(played.load(), kHintStatements + 3);
    for (const int count : {kHintStatements, 25}) {
        EXPECT_EQ(list->size(), count);
        EXPECT_EQ(main->HintIndex(), count);
    }
    ASSERT_GE(list->size(), 1);
    const std::string last = list->text(list->size()) ? list->text(list->size()) : "";
    EXPECT_EQ(last.rfind("All hints of this sequence have been shown.", 0), 0u) << last;
    EXPECT_TRUE(list->displayed(list->size()));

    weather->hide();
    main->hide();
    MainInterface::SetConsoleFactory(nullptr);
    MainInterface::SetHintPlayerMaker(nullptr);
}

}  // namespace

}  // namespace orven::testing
