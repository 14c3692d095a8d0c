// A damaged cockpit picture: its box opens outside the draw, once per GL
// context.
#include "PaneWindowKit.h"
#include "MessageBox.h"
#include "ScratchDir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

// A pane that notes whether a box was asked for while it drew.
class WatchedPane : public ModelPane {
  public:
    using ModelPane::ModelPane;
    void draw() override {
        drawing = true;
        ModelPane::draw();
        drawing = false;
    }
    static inline bool drawing = false;
};

struct Box {
    std::string caption, text;
    bool inDraw;
};
std::vector<Box> g_boxes;

// A cut cockpit picture: its box opens from the event loop, never inside a
// draw, and once per GL context however often the pane draws.
TEST_F(PaneWindow, DamagedCockpitBitmapShowsItsBoxOnceOutsideTheDraw) {
    ScratchDir damaged("panes", ScratchDir::kEnter);
    std::filesystem::copy(ProgramDisplay().dir().path() + "/Data", damaged.path() + "/Data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::resize_file(damaged.file(ModelPane::kCockpitBitmap), 100000);
    g_boxes.clear();
    msgbox::Handler old = msgbox::SetHandler([](const char* caption, const char* text) {
        g_boxes.push_back({caption, text, WatchedPane::drawing});
    });

    Fl_Double_Window win(10, 10, 300, 200);
    WatchedPane pane(0, 0, 300, 200);
    win.end();
    pane.SetModelType(7);
    win.show();
    auto drawFor = [&](int draws) {
        for (int i = 0; i < draws; ++i) {
            pane.redraw();
            Run(0.2);
        }
    };
    for (int i = 0; i < 50 && g_boxes.empty(); ++i) drawFor(1);
    drawFor(5);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Bitmap Load Error");
    EXPECT_NE(g_boxes[0].text.find(ModelPane::kCockpitBitmap), std::string::npos);
    EXPECT_FALSE(g_boxes[0].inDraw);
    EXPECT_EQ(pane.CockpitUploads(), 0);

    // A new window is a new context: one more try, one more box.
    win.hide();
    Run(0.3);
    win.show();
    for (int i = 0; i < 50 && g_boxes.size() < 2; ++i) drawFor(1);
    drawFor(5);
    EXPECT_EQ(g_boxes.size(), 2u);
    for (const Box& b : g_boxes) EXPECT_FALSE(b.inDraw);
    msgbox::SetHandler(old);
}

}  // namespace

}  // namespace orven::testing
