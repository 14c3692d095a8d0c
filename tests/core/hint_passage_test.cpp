// The main window's hint playback while the GUI thread is held up: a
// passage whose start its hint thread gave up waiting for is not counted as
// played and never starts later; the next passage plays and takes its
// statement.
#include "MainInterface.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

// The font library keeps its caches until the end; no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

// Records the passages started; each ends at once.
class StartCounter : public HintPlayer {
  public:
    explicit StartCounter(Fl_Widget* w) : widget_(w) {}
    Fl_Widget* Widget() override { return widget_; }
    void Start() override { ++starts; }
    void SetStartFrame(int frame) override { firstFrame = frame; }
    void SetEndFrame(int) override {}
    bool Playing() override { return false; }
    double PassageSeconds() override { return 0.0; }
    std::atomic<int> starts{0};
    std::atomic<int> firstFrame{-1};

  private:
    Fl_Widget* widget_;
};

StartCounter* g_player = nullptr;
HintPlayer* MakeCounter(int x, int y, int w, int h, const char*) {
    g_player = new StartCounter(new Fl_Box(x, y, w, h));
    return g_player;
}

TEST(HintPassage, OneGivenUpOnIsNotPlayedAndNeverStartsLater) {
    XServer x(1280, 1024);
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    ScratchDir dir{"hint_passage"};
    dir.enter();
    Fl::lock();
    MainInterface::SetHintPlayerMaker(MakeCounter);
    auto* main = new MainInterface(218, 785);
    main->end();
    main->show();
    ASSERT_NE(g_player, nullptr);
    Fl::wait(0.1);

    // This thread is the GUI thread and does not run the event loop: the
    // hint thread gives up waiting for the passage to start.
    bool played = true;
    std::thread held([&] { played = main->PlayHint(60, 104); });
    held.join();
    EXPECT_FALSE(played);
    EXPECT_EQ(main->HintIndex(), 0);

    // With the loop running, the given-up passage is skipped and the next
    // one plays, showing the statement the first one did not.
    std::atomic<bool> done{false};
    std::thread next([&] {
        played = main->PlayHint(150, 170);
        done = true;
    });
    while (!done) Fl::wait(0.05);
    next.join();
    EXPECT_TRUE(played);
    EXPECT_EQ(g_player->starts.load(), 1);
    EXPECT_EQ(g_player->firstFrame.load(), 150);
    EXPECT_EQ(main->HintIndex(), 1);
    main->hide();
    MainInterface::SetHintPlayerMaker(nullptr);
}

}  // namespace

}  // namespace orven::testing
