// The console panes in windows of their own under Xvfb: the animation pane
// shows the tank video's frame chosen by the hydrogen mass with its labels
// and outline and keeps the picture under its overlay; the model pane draws
// the engine scene, turned and zoomed by drags of the pointer.
// An overlay update keeps the full redraw's picture, and the scene and the
// cockpit picture are made once per GL context.
#include "PaneWindowKit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orven::testing {

namespace {

TEST_F(PaneWindow, TankPaneShowsItsFrameLabelsAndOverlay) {
    Fl_Double_Window win(10, 10, 600, 450);
    AnimationPane pane(20, 25, 560, 400);
    win.end();
    pane.LoadVideo("Data/ExternalTank/ET_DRAINING_1040x749_composite.avi");
    pane.SetModelType(4);
    win.show();
    ASSERT_NO_FATAL_FAILURE(AwaitUpdate(pane, pane.Updates()));
    EXPECT_TRUE(pane.StepFrame());
    EXPECT_EQ(pane.CurrentFrame(), 100);  // no value table: mass 0
    int before = pane.Updates();
    pane.redraw();
    ASSERT_NO_FATAL_FAILURE(AwaitUpdate(pane, before));
    std::string shot = Shot("pane_tank");
    // The tank's orange and the white label text.
    std::string colours = Colours(shot, 30, 35, 560, 400);
    EXPECT_NE(colours.find("#FFFFFF"), std::string::npos) << colours;
    before = pane.Updates();
    pane.redraw_overlay();
    ASSERT_NO_FATAL_FAILURE(AwaitUpdate(pane, before));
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
    // Each picture shot is the one of the view the pane holds, on the screen.
    auto shotOfTheView = [&](const std::string& name) {
        const int before = pane.Updates();
        pane.redraw();
        AwaitUpdate(pane, before);
        return Shot(name);
    };
    const int px = 10 + 20, py = 10 + 25;
    std::string still = shotOfTheView("model_pane_front");
    // The toolkit takes each step before the next comes.
    auto step = [&](std::vector<std::string> args) {
        Xdo(std::move(args));
        Run(0.3);
    };
    // The pane takes a drag's last step in its own time.
    auto viewIs = [&](auto holds) {
        return WaitFor(
            [&] {
                Fl::wait(0.01);
                return holds(pane.View());
            },
            10000);
    };
    step({"mousemove", std::to_string(px + 200), std::to_string(py + 200)});
    step({"mousedown", "1"});
    step({"mousemove", std::to_string(px + 260), std::to_string(py + 230)});
    step({"mousemove", std::to_string(px + 300), std::to_string(py + 250)});
    step({"mouseup", "1"});
    viewIs([](const auto& v) { return v.rotY == 100 && v.rotX == 50; });
    EXPECT_EQ(pane.View().rotY, 100);
    EXPECT_EQ(pane.View().rotX, 50);
    std::string turned = shotOfTheView("model_pane_turned");
    step({"mousemove", std::to_string(px + 300), std::to_string(py + 300)});
    step({"mousedown", "3"});
    step({"mousemove", std::to_string(px + 300), std::to_string(py + 350)});
    step({"mouseup", "3"});
    viewIs([](const auto& v) { return v.zoom == 100; });
    // The right drag's first step counts from the last stored position.
    EXPECT_EQ(pane.View().zoom, 100);
    std::string zoomed = shotOfTheView("model_pane_zoomed");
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

// A pane's picture after an overlay update alone equals the picture a full
// redraw gives (scene, labels, outline and overlay over them), in the fixed
// view and after a turn in the 3D view; the update alone draws no picture.

TEST_P(PanePicture, OverlayUpdateShowsTheFullRedrawsPicture) {
    const PictureCase c = GetParam();
    SetValues(c.modelType);
    constexpr int kW = 560, kH = 400;
    Fl_Double_Window win(10, 10, 600, 450);
    std::unique_ptr<ModelGlWindow> pane;
    if (c.modelType == 4) {
        auto tank = std::make_unique<AnimationPane>(20, 25, kW, kH);
        tank->LoadVideo("Data/ExternalTank/ET_DRAINING_1040x749_composite.avi");
        tank->SetModelType(4);
        tank->StepFrame();
        if (c.turned) tank->SetViewMode(1);
        pane = std::move(tank);
    } else {
        auto model = std::make_unique<ModelPane>(20, 25, kW, kH);
        model->SetModelType(c.modelType);
        if (c.turned) model->SetViewMode(1);
        pane = std::move(model);
    }
    win.end();
    win.show();
    // The first overlay draw is a pass of its own (formats applied to 0).
    for (int i = 0; i < 3; ++i) {
        const int before = pane->Updates();
        pane->redraw_overlay();
        AwaitUpdate(*pane, before);
    }
    if (c.turned) Turn();
    int before = pane->Updates();
    const int pictures = pane->PictureDraws();
    pane->redraw_overlay();
    AwaitUpdate(*pane, before);
    EXPECT_EQ(pane->PictureDraws(), pictures);
    const std::string name = std::string("picture_") + c.name;
    const std::vector<unsigned char> updated = PaneShot(name + "_update", kW, kH);
    before = pane->Updates();
    pane->redraw();
    AwaitUpdate(*pane, before);
    EXPECT_EQ(pane->PictureDraws(), pictures + 1);
    const std::vector<unsigned char> full = PaneShot(name + "_full", kW, kH);
    ASSERT_EQ(updated.size(), static_cast<size_t>(kW * kH * 3));
    EXPECT_TRUE(updated == full);
    // More than the black of an empty pane: a picture was compared.
    EXPECT_GT(std::count_if(full.begin(), full.end(), [](unsigned char b) { return b > 40; }),
              1000);
    if (!pane->OverlayOff()) {
        // The overlay follows the values over the kept picture and leaves
        // nothing of itself in it.
        SetValues(c.modelType, true);
        before = pane->Updates();
        pane->redraw_overlay();
        AwaitUpdate(*pane, before);
        // (The tank's measurements lie outside its turned view.)
        if (!c.turned) { EXPECT_FALSE(PaneShot(name + "_failing", kW, kH) == full); }
        SetValues(c.modelType);
        before = pane->Updates();
        pane->redraw_overlay();
        AwaitUpdate(*pane, before);
        EXPECT_TRUE(PaneShot(name + "_again", kW, kH) == full);
        EXPECT_EQ(pane->PictureDraws(), pictures + 1);
    }
    win.hide();
}

INSTANTIATE_TEST_SUITE_P(
    Panes, PanePicture,
    ::testing::Values(PictureCase{"torq1_fixed", 1, false}, PictureCase{"torq1_turned", 1, true},
                      PictureCase{"eclss_fixed", 7, false}, PictureCase{"eclss_turned", 7, true},
                      PictureCase{"tank_video", 4, false}, PictureCase{"tank_turned", 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The engine scene is compiled once per context: a return to the fixed view
// (which invalidates the view) or a turn replays it; a new window compiles
// it anew.
TEST_F(PaneWindow, SceneListCompiledOncePerContext) {
    Fl_Double_Window win(10, 10, 300, 200);
    ModelPane pane(0, 0, 300, 200);
    win.end();
    pane.SetModelType(1);
    win.show();
    for (int mode : {0, 1, 0, 1, 0}) {
        pane.SetViewMode(mode);
        Run(0.3);
    }
    for (int i = 0; i < 50 && pane.PictureDraws() < 3; ++i) Run(0.1);
    EXPECT_GE(pane.PictureDraws(), 3);
    EXPECT_EQ(pane.SceneCompiles(), 1);
    win.hide();
    Run(0.3);
    win.show();
    for (int i = 0; i < 50 && pane.SceneCompiles() < 2; ++i) {
        pane.redraw();
        Run(0.1);
    }
    EXPECT_EQ(pane.SceneCompiles(), 2);
}

// The life-support pane loads the cockpit picture once for its context, and
// gives it back, with its kept picture, when its window hides.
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
    EXPECT_EQ(ModelPane::CockpitTextures(), 1);
    EXPECT_GT(ModelGlWindow::KeptPictureBytes(), 0);
    win.hide();
    EXPECT_EQ(ModelPane::CockpitTextures(), 0);
    EXPECT_EQ(ModelGlWindow::KeptPictureBytes(), 0);
    Run(0.3);
    win.show();
    // The new window maps and draws in its own time.
    for (int i = 0; i < 50 && pane.CockpitUploads() < 2; ++i) {
        pane.redraw();
        Run(0.1);
    }
    EXPECT_EQ(pane.CockpitUploads(), 2);  // a new window, a new context
    EXPECT_EQ(ModelPane::CockpitTextures(), 1);
    win.hide();
    EXPECT_EQ(ModelPane::CockpitTextures(), 0);
}

}  // namespace

}  // namespace orven::testing
