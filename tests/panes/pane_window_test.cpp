// The console panes in windows of their own under Xvfb: the animation pane
// shows the tank video's frame chosen by the hydrogen mass with its labels
// and outline and keeps the picture under its overlay; the model pane draws
// the engine scene, turned and zoomed by drags of the pointer.
#include "AnimationPane.h"
#include "ChildProcess.h"
#include "MessageBox.h"
#include "ModelPane.h"
#include "ModelVariablesDataBase.h"
#include "ScratchDir.h"
#include "ScreenPixels.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace {

using orven::testing::Launch;
using orven::testing::RunToEnd;

// One X server for the process: the toolkit keeps its display connection.
orven::testing::XServer* g_x = nullptr;
orven::testing::ScratchDir* g_dir = nullptr;

class Display : public ::testing::Environment {
  public:
    void SetUp() override {
        g_x = new orven::testing::XServer(1280, 1024);
        ASSERT_TRUE(g_x->ok());
        setenv("DISPLAY", g_x->display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        g_dir = new orven::testing::ScratchDir("panes");
        std::filesystem::copy(std::string(ORVEN_SAMPLE_DIR) + "/Data", g_dir->path() + "/Data",
                              std::filesystem::copy_options::recursive);
        g_dir->enter();
        Fl::visual(FL_DOUBLE | FL_INDEX);
        ModelVariablesDataBase::Instance();
    }
    void TearDown() override {
        delete g_dir;
        delete g_x;
    }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Display);

class PaneWindow : public ::testing::Test {
  protected:
    // Runs the toolkit for a while.
    static void Run(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) Fl::wait(0.05);
    }

    std::string Shot(const std::string& name) {
        std::string file = g_dir->file(name + ".png");
        orven::testing::ScreenShot(g_x->display(), file);
        return file;
    }

    static std::string Colours(const std::string& png, int x, int y, int w, int h) {
        return orven::testing::RegionColours(png, x, y, w, h);
    }

    void Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        RunToEnd(Launch(args, {"DISPLAY=" + g_x->display()}));
    }
};

TEST_F(PaneWindow, TankPaneShowsItsFrameLabelsAndOverlay) {
    Fl_Double_Window win(10, 10, 600, 450);
    AnimationPane pane(20, 25, 560, 400);
    win.end();
    pane.LoadVideo("Data/ExternalTank/ET_DRAINING_1040x749_composite.avi");
    pane.SetModelType(4);
    win.show();
    Run(1.0);
    EXPECT_TRUE(pane.StepFrame());
    EXPECT_EQ(pane.CurrentFrame(), 100);  // no value table: mass 0
    pane.redraw();
    Run(1.0);
    std::string shot = Shot("pane_tank");
    // The tank's orange and the white label text.
    std::string colours = Colours(shot, 30, 35, 560, 400);
    EXPECT_NE(colours.find("#FFFFFF"), std::string::npos) << colours;
    pane.redraw_overlay();
    Run(1.0);
    shot = Shot("pane_tank_overlay");
    colours = Colours(shot, 30, 35, 560, 400);
    EXPECT_NE(colours.find("#FFFFFF"), std::string::npos) << colours;
}

// The engine scene (the meshes that exist), turned by a left drag and
// zoomed by a right drag; mode 0 brings the fixed view back.
TEST_F(PaneWindow, ModelPaneTurnsAndZoomsTheEngineByDrags) {
    Fl_Double_Window win(10, 10, 600, 450);
    ModelPane pane(20, 25, 560, 400);
    win.end();
    pane.SetModelType(1);
    win.show();
    pane.SetViewMode(1);
    Run(2.0);
    const int px = 10 + 20, py = 10 + 25;
    std::string still = Shot("model_pane_front");
    // The toolkit takes each step before the next comes.
    auto step = [&](std::vector<std::string> args) {
        Xdo(std::move(args));
        Run(0.3);
    };
    step({"mousemove", std::to_string(px + 200), std::to_string(py + 200)});
    step({"mousedown", "1"});
    step({"mousemove", std::to_string(px + 260), std::to_string(py + 230)});
    step({"mousemove", std::to_string(px + 300), std::to_string(py + 250)});
    step({"mouseup", "1"});
    Run(1.0);
    EXPECT_EQ(pane.View().rotY, 100);
    EXPECT_EQ(pane.View().rotX, 50);
    std::string turned = Shot("model_pane_turned");
    step({"mousemove", std::to_string(px + 300), std::to_string(py + 300)});
    step({"mousedown", "3"});
    step({"mousemove", std::to_string(px + 300), std::to_string(py + 350)});
    step({"mouseup", "3"});
    Run(1.0);
    // The right drag's first step counts from the last stored position.
    EXPECT_EQ(pane.View().zoom, 100);
    std::string zoomed = Shot("model_pane_zoomed");
    // The pictures differ, and the scene is drawn (more than black).
    auto same = [&](const std::string& a, const std::string& b) {
        return RunToEnd(Launch({"compare", "-metric", "AE", a, b, "null:"})).output == "0";
    };
    EXPECT_FALSE(same(still, turned));
    EXPECT_FALSE(same(turned, zoomed));
    std::string colours = Colours(still, px, py, 560, 400);
    EXPECT_GT(std::count(colours.begin(), colours.end(), '\n'), 10);
    pane.SetViewMode(0);
    Run(1.0);
    EXPECT_EQ(pane.View().rotY, 0);
    EXPECT_EQ(pane.View().zoom, 0);
    EXPECT_FALSE(pane.OverlayOff());
    // In the fixed view a right click goes to the console, in pane pixels
    // (compared by two clicks: the window manager-less placement may shift
    // the window a little).
    static std::vector<std::pair<int, int>> clicks;
    pane.SetRightClick([](void*, int x, int y) { clicks.emplace_back(x, y); }, nullptr);
    step({"mousemove", std::to_string(px + 120), std::to_string(py + 90)});
    step({"click", "3"});
    step({"mousemove", std::to_string(px + 160), std::to_string(py + 150)});
    step({"click", "3"});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].first - clicks[0].first, 40);
    EXPECT_EQ(clicks[1].second - clicks[0].second, 60);
    EXPECT_GE(clicks[0].second, 0);
}

// The life-support pane loads the cockpit picture once for its context.
TEST_F(PaneWindow, CockpitTextureLoadsOncePerContext) {
    Fl_Double_Window win(10, 10, 300, 200);
    ModelPane pane(0, 0, 300, 200);
    win.end();
    pane.SetModelType(7);
    win.show();
    for (int i = 0; i < 5; ++i) {
        pane.redraw();
        Run(0.3);
    }
    EXPECT_EQ(pane.CockpitUploads(), 1);
    win.hide();
    Run(0.3);
    win.show();
    // The new window maps and draws in its own time.
    for (int i = 0; i < 50 && pane.CockpitUploads() < 2; ++i) {
        pane.redraw();
        Run(0.1);
    }
    EXPECT_EQ(pane.CockpitUploads(), 2);  // a new window, a new context
}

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
    orven::testing::ScratchDir damaged("panes", orven::testing::ScratchDir::kEnter);
    std::filesystem::copy(g_dir->path() + "/Data", damaged.path() + "/Data",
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
