// The console panes in windows of their own under Xvfb: the animation pane
// shows the tank video's frame chosen by the hydrogen mass with its labels
// and outline and keeps the picture under its overlay; the model pane draws
// the engine scene, turned and zoomed by drags of the pointer.
#include "AnimationPane.h"
#include "ChildProcess.h"
#include "GlText.h"
#include "LabelFile.h"
#include "MessageBox.h"
#include "ModelPane.h"
#include "ModelVariablesDataBase.h"
#include "Overlay.h"
#include "SampleDisplay.h"
#include "ScratchDir.h"
#include "ScreenPixels.h"
#include "ScreenScale.h"
#include "TextFit.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

// After the test framework, which has a None of its own.
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace orven::testing {

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(
    new SampleDisplayEnvironment(ORVEN_SAMPLE_DIR, "panes", SampleDisplay::kDataTree, [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        Fl::visual(FL_DOUBLE | FL_INDEX);
        ModelVariablesDataBase::Instance();
    }));

class PaneWindow : public ::testing::Test {
  protected:
    // Runs the toolkit for a while.
    static void Run(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) Fl::wait(0.05);
    }

    // Runs the toolkit until the pane has shown one more update.
    static void AwaitUpdate(const ModelGlWindow& pane, int before) {
        for (int i = 0; i < 200 && pane.Updates() <= before; ++i) Fl::wait(0.05);
        ASSERT_GT(pane.Updates(), before);
        Run(0.3);  // the server puts the swapped picture up
    }

    std::string Shot(const std::string& name) {
        std::string file = ProgramDisplay().dir().file(name + ".png");
        ScreenShot(ProgramDisplay().x().display(), file);
        return file;
    }

    static std::string Colours(const std::string& png, int x, int y, int w, int h) {
        return RegionColours(png, x, y, w, h);
    }

    void Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        RunToEnd(Launch(args, {"DISPLAY=" + ProgramDisplay().x().display()}));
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

// A pane's picture after an overlay update alone equals the picture a full
// redraw gives (scene, labels, outline and overlay over them), in the fixed
// view and after a turn in the 3D view; the update alone draws no picture.
struct PictureCase {
    const char* name;
    int modelType;
    bool turned;
};

class PanePicture : public PaneWindow, public ::testing::WithParamInterface<PictureCase> {
  protected:
    // Measurements of the model type in every band, not blinking; with
    // `failing`, every one fails. The first one drawn sits on a limit, so
    // it takes the colour the picture left current.
    static void SetValues(int type, bool failing = false) {
        ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
        db->ReadDataBaseFile();
        db->settings.blinkData[type].store(0);
        int n = 0;
        for (int line = 0; line < kModelRecords; ++line) {
            const int v = db->lineTable[line];
            const ModelVariableRecord& r = db->records[v];
            if (type == 4 ? r.altView != 4 : r.subsystem != type) continue;
            const float band[4] = {r.low, (r.low + r.high) / 2, (r.failLow + r.low) / 2,
                                   r.failLow - 1};
            db->StoreRecordValue(v, failing ? band[3] : band[n++ % 4]);
        }
    }

    std::vector<unsigned char> PaneShot(const std::string& name, int w, int h) {
        return RegionRgb(Shot(name), 30, 35, w, h);
    }

    // A TORQ 1 pane shown in a window of its own, and its overlay update.
    static constexpr const char* kTorqLabels = "Data/TORQ/TorqModelLabelingData.dat";
    static constexpr int kTorqW = 560, kTorqH = 400;
    struct TorqPane {
        Fl_Double_Window win{10, 10, 600, 450};
        ModelPane pane{20, 25, kTorqW, kTorqH};
        TorqPane() {
            win.end();
            pane.SetModelType(1);
            win.show();
        }
        void Update() {
            const int before = pane.Updates();
            pane.redraw_overlay();
            AwaitUpdate(pane, before);
        }
        // Updates until the pane draws a new picture; false after 10 s.
        bool UpdateUntilRedrawn() {
            const int pictures = pane.PictureDraws();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (pane.PictureDraws() == pictures && std::chrono::steady_clock::now() < end)
                Update();
            return pane.PictureDraws() > pictures;
        }
        // Updates for `seconds`: true when none drew a new picture.
        bool UpdatesKeepThePicture(int seconds) {
            const int pictures = pane.PictureDraws();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (pane.PictureDraws() == pictures && std::chrono::steady_clock::now() < end)
                Update();
            return pane.PictureDraws() == pictures;
        }
    };

    void Turn() {
        const int px = 30, py = 35;
        for (std::vector<std::string> step :
             {std::vector<std::string>{"mousemove", std::to_string(px + 200),
                                       std::to_string(py + 200)},
              {"mousedown", "1"},
              {"mousemove", std::to_string(px + 240), std::to_string(py + 230)},
              {"mouseup", "1"}}) {
            Xdo(std::move(step));
            Run(0.3);
        }
    }
};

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

// The labelling file is read once: an overlay update alone draws the kept
// picture again until the file changes, and once the changed file has stood
// (2 s) an update shows the changed labels or outline.
TEST_F(PanePicture, ChangedLabellingFileShowsOnceItStands) {
    constexpr int kW = kTorqW, kH = kTorqH;
    const std::string labels = kTorqLabels;
    const std::string original = ReadFile(labels);
    ASSERT_FALSE(original.empty());
    SetValues(1);
    TorqPane t;
    ModelPane& pane = t.pane;
    auto update = [&] { t.Update(); };
    update();
    update();
    const std::vector<unsigned char> plain = PaneShot("labels_plain", kW, kH);
    struct Edit {
        const char* what;
        std::string from, to;
    };
    const Edit edits[] = {
        {"label", "\"POWERHEAD\"", "\"ENGINE HEAD\""},
        {"outline", "V -3.70 -8.60 0 #", "V -6.00 -8.60 0 #"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const int pictures = pane.PictureDraws();
        std::string changed = original;
        const size_t at = changed.find(e.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, e.from.size(), e.to);
        ASSERT_TRUE(WriteFile(labels, changed));
        // The first look at the change starts its time to stand.
        update();
        EXPECT_EQ(pane.PictureDraws(), pictures);
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_EQ(pane.PictureDraws(), pictures + 1);
        EXPECT_FALSE(PaneShot(std::string(e.what) + "_changed", kW, kH) == plain);
        update();
        EXPECT_EQ(pane.PictureDraws(), pictures + 1);
        ASSERT_TRUE(WriteFile(labels, original));
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_EQ(pane.PictureDraws(), pictures + 2);
        EXPECT_TRUE(PaneShot(std::string(e.what) + "_back", kW, kH) == plain);
    }
    t.win.hide();
}

// A labelling file read again that cannot be read whole (gone for a moment,
// or a folder in its place that opens but reads nothing) leaves the labels
// and outline as they were, past the 2 s after which the store tries it,
// and the file back is read again.
TEST_F(PanePicture, LabellingFileGoneForAMomentKeepsItsLabels) {
    const std::string original = ReadFile(kTorqLabels);
    std::string changed = original;
    const size_t at = changed.find("\"POWERHEAD\"");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 11, "\"ENGINE HEAD\"");
    SetValues(1);
    TorqPane t;
    t.Update();
    t.Update();
    auto shot = [&](const std::string& name) { return PaneShot(name, kTorqW, kTorqH); };
    const std::vector<unsigned char> plain = shot("labels_kept_plain");
    struct Gone {
        const char* what;
        bool folder;
    };
    for (const Gone& g : {Gone{"removed", false}, Gone{"folder", true}}) {
        SCOPED_TRACE(g.what);
        ASSERT_TRUE(std::filesystem::remove(kTorqLabels));
        if (g.folder) { ASSERT_TRUE(std::filesystem::create_directory(kTorqLabels)); }
        EXPECT_TRUE(t.UpdatesKeepThePicture(4));
        EXPECT_TRUE(shot(std::string("labels_kept_") + g.what) == plain);
        // Back with a changed caption: read once it has stood.
        std::filesystem::remove(kTorqLabels);
        ASSERT_TRUE(WriteFile(kTorqLabels, changed));
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_FALSE(shot(std::string("labels_back_") + g.what) == plain);
        ASSERT_TRUE(WriteFile(kTorqLabels, original));
        ASSERT_TRUE(t.UpdateUntilRedrawn());
        EXPECT_TRUE(shot(std::string("labels_again_") + g.what) == plain);
    }
    t.win.hide();
}

// A labelling-file caption stands over the model: one placed on the
// engine's nozzle shows as the same caption on the black beside the engine
// does, its coverage (read from the caption over black), its dark outline
// and its plate blended over the picture the nozzle showed without
// captions.
TEST_F(PanePicture, CaptionOverTheModelShowsWhole) {
    constexpr int kW = 560, kH = 400;
    const std::string labels = "Data/TORQ/TorqModelLabelingData.dat";
    const std::string original = ReadFile(labels);
    ASSERT_FALSE(original.empty());
    // The file goes back for the tests after this one however this ends.
    struct Restore {
        const std::string& path;
        const std::string& text;
        bool done = false;
        ~Restore() {
            if (!done) WriteFile(path, text);
        }
    } restore{labels, original};
    Fl_Double_Window win(10, 10, 600, 450);
    ModelPane pane(20, 25, kW, kH);
    win.end();
    pane.SetModelType(1);
    // Scene units from the pane's centre; a caption's region reaches from
    // its place right and up by more than the text.
    const double unit = OverlayUnitPixels(kH);
    struct Place {
        float x, y;
    };
    const Place beside{-11.0f, -7.5f}, onNozzle{-1.5f, -3.6f};
    constexpr int kRegionW = 60, kRegionH = 24;
    ScreenReader screen(ProgramDisplay().x().display());
    ASSERT_TRUE(screen.ok());
    // (Where the pane stands on the screen as the server placed it.)
    auto region = [&](const Place& p) {
        const int x = pane.x_root() + static_cast<int>(kW / 2 + p.x * unit) - 3;
        const int y = pane.y_root() + static_cast<int>(kH / 2 - p.y * unit) - kRegionH + 5;
        return screen.Region(x, y, kRegionW, kRegionH);
    };
    auto lit = [](const std::vector<unsigned char>& rgb) {
        return static_cast<int>(
            std::count_if(rgb.begin(), rgb.end(), [](unsigned char b) { return b > 20; }));
    };
    auto await = [&](const std::function<bool()>& shown) {
        return WaitFor(
            [&] {
                pane.redraw();
                Fl::wait(0.05);
                return shown();
            },
            10000, 50);
    };
    // Without captions: the nozzle fills its caption's region and the other
    // region is black.
    ASSERT_TRUE(WriteFile(labels, "# none\n"));
    win.show();
    std::vector<unsigned char> nozzle, black;
    ASSERT_TRUE(await([&] {
        nozzle = region(onNozzle);
        black = region(beside);
        return lit(nozzle) > kRegionW * kRegionH * 3 / 2 && lit(black) == 0;
    })) << lit(nozzle)
        << " lit channels on the nozzle, " << lit(black) << " beside the engine";
    Shot("caption_no_labels");
    // "U" captions are drawn in full yellow.
    std::string file;
    for (const Place& p : {beside, onNozzle})
        file += "U \"H H\" " + std::to_string(p.x) + " " + std::to_string(p.y) + " \n";
    ASSERT_TRUE(WriteFile(labels, file));
    // The outline and the plate are black, the plate at three quarters'
    // opacity.
    constexpr double kDark = 0, kPlateOpacity = 192 / 255.0;
    // The largest difference from the caption over black blended over the
    // nozzle, at the best of the placements a pixel's rounding apart.
    auto offBy = [&](const std::vector<unsigned char>& overBlack,
                     const std::vector<unsigned char>& overNozzle) {
        int best = 256;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int worst = 0;
                // The caption's coverage at this placement, and its outline.
                std::vector<unsigned char> cover(size_t(kRegionW) * kRegionH);
                for (int y = 0; y < kRegionH; ++y)
                    for (int x = 0; x < kRegionW; ++x) {
                        const int bx = x - dx, by = y - dy;
                        const bool in = bx >= 0 && by >= 0 && bx < kRegionW && by < kRegionH;
                        cover[size_t(y) * kRegionW + x] =
                            in ? overBlack[(by * kRegionW + bx) * 3] : 0;
                    }
                const std::vector<unsigned char> outline =
                    OutlineCoverage(cover, kRegionW, kRegionH);
                // The plate spans the outline's reach.
                int x0 = kRegionW, x1 = -1, y0 = kRegionH, y1 = -1;
                for (int y = 0; y < kRegionH; ++y)
                    for (int x = 0; x < kRegionW; ++x)
                        if (outline[size_t(y) * kRegionW + x] > 0) {
                            x0 = std::min(x0, x);
                            x1 = std::max(x1, x);
                            y0 = std::min(y0, y);
                            y1 = std::max(y1, y);
                        }
                for (int y = 0; y < kRegionH; ++y)
                    for (int x = 0; x < kRegionW; ++x) {
                        const double a = cover[size_t(y) * kRegionW + x] / 255.0;
                        const double rim = outline[size_t(y) * kRegionW + x] / 255.0;
                        const double plate =
                            x >= x0 && x <= x1 && y >= y0 && y <= y1 ? kPlateOpacity : 0;
                        const unsigned char want[3] = {255, 255, 0};
                        for (int c = 0; c < 3; ++c) {
                            const size_t at = (y * kRegionW + x) * 3 + c;
                            const double plated = plate * kDark + (1 - plate) * nozzle[at];
                            const double under = rim * kDark + (1 - rim) * plated;
                            const double blended = a * want[c] + (1 - a) * under;
                            worst = std::max(
                                worst,
                                static_cast<int>(std::lround(std::fabs(blended - overNozzle[at]))));
                        }
                    }
                best = std::min(best, worst);
            }
        return best;
    };
    std::vector<unsigned char> overBlack, overNozzle;
    int off = 256;
    EXPECT_TRUE(await([&] {
        overBlack = region(beside);
        overNozzle = region(onNozzle);
        if (overBlack.size() != nozzle.size() || overNozzle.size() != nozzle.size()) return false;
        off = offBy(overBlack, overNozzle);
        return lit(overBlack) > 0 && off <= 2;
    })) << "the caption over the nozzle is off by up to "
        << off << " of 255 from the one beside";
    Shot("caption_over_the_model");
    // The file back, and taken back by the store once it has stood: a
    // later test's overlay updates would otherwise redraw the picture when
    // the store takes it.
    ASSERT_TRUE(WriteFile(labels, original));
    restore.done = true;
    auto update = [&] {
        const int before = pane.Updates();
        pane.redraw_overlay();
        AwaitUpdate(pane, before);
    };
    // This update also draws a redraw the waits above left pending, and its
    // look at the file starts the file's time to stand.
    update();
    const int pictures = pane.PictureDraws();
    EXPECT_TRUE(WaitFor(
        [&] {
            update();
            return pane.PictureDraws() > pictures;
        },
        10000, 0));
    win.hide();
}

// The TORQ and ECLSS panes at each screen size, every value inside its
// limits, with their captions and values, and the same view without texts.
struct ContrastCase {
    const char* name;
    int modelType;
    int screenW, screenH;
};
int g_screenW = 1280, g_screenH = 1024;
void TestScreen(int& w, int& h) {
    w = g_screenW;
    h = g_screenH;
}

class TextContrast : public PaneWindow, public ::testing::WithParamInterface<ContrastCase> {
  protected:
    void TearDown() override { ScreenScale::SetSizeSource(nullptr); }

    // What each text is, where its pen starts on the pane (pixels from its
    // left, its baseline from its top, as the pane places it), its font and
    // colour.
    struct Text {
        std::string text;
        double left, baseline;
        int font, size;
        Rgb colour;
    };
    struct Shown {
        int w = 0, h = 0;
        std::vector<unsigned char> texts, beneath;  // the pane's RGB rows
        std::vector<Text> all;
    };

    void ShowPane(const ContrastCase& c, Shown& shown) {
        g_screenW = c.screenW;
        g_screenH = c.screenH;
        ScreenScale::SetSizeSource(TestScreen);
        ScreenScale& scale = *ScreenScale::Instance();
        ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
        db->ReadDataBaseFile();
        db->settings.blinkData[c.modelType].store(0);
        for (int line = 0; line < kModelRecords; ++line) {
            const int v = db->lineTable[line];
            const ModelVariableRecord& r = db->records[v];
            if (r.subsystem == c.modelType) db->StoreRecordValue(v, (r.low + r.high) / 2);
        }
        const int kW = scale.X(560), kH = scale.Y(440);
        shown.w = kW;
        shown.h = kH;
        Fl_Double_Window win(10, 10, kW + 40, kH + 50);
        ModelPane pane(20, 25, kW, kH);
        win.end();
        pane.SetModelType(c.modelType);
        win.show();
        for (int i = 0; i < 3; ++i) {
            const int before = pane.Updates();
            pane.redraw_overlay();
            AwaitUpdate(pane, before);
        }
        ScreenReader screen(ProgramDisplay().x().display());
        ASSERT_TRUE(screen.ok());
        shown.texts = screen.Region(pane.x_root(), pane.y_root(), kW, kH);
        Shot(std::string("contrast_") + c.name);
        pane.SetViewMode(1);
        const int before = pane.Updates();
        pane.redraw();
        AwaitUpdate(pane, before);
        shown.beneath = screen.Region(pane.x_root(), pane.y_root(), kW, kH);
        ASSERT_EQ(shown.texts.size(), size_t(kW) * kH * 3);
        ASSERT_EQ(shown.beneath.size(), shown.texts.size());
        EXPECT_FALSE(shown.texts == shown.beneath);
        const double unit = OverlayUnitPixels(kH);
        const float drop = ModelPane::SceneDrop(c.modelType);
        auto add = [&](const std::string& text, float x, float y, int font, int size, Rgb colour) {
            shown.all.push_back(
                {text, kW / 2 + x * unit, kH / 2 - (y - drop) * unit, font, size, colour});
        };
        const Result<std::string> labels = ReadLabellingFile(LabelFileOf(c.modelType));
        ASSERT_TRUE(labels) << LabelFileOf(c.modelType);
        auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255); };
        for (const LabelDraw& l : ParseLabels(*labels))
            if (l.style)
                add(l.text, l.x, l.y, l.style->font, pane.LabelSize(*l.style),
                    {channel(l.style->r), channel(l.style->g), channel(l.style->b)});
        for (int line = 0; line < kModelRecords; ++line) {
            const int v = db->lineTable[line];
            const ModelVariableRecord& r = db->records[v];
            float x = 0, y = 0;
            if (r.subsystem != c.modelType || !pane.LinePlace(line, x, y)) continue;
            OverlayInput in;
            in.valueIndex = v;
            in.value = db->RecordValue(v);
            in.limits = {r.failLow, r.low, r.high, r.failHigh};
            in.discrete = r.discrete != 0;
            in.format = OverlayFormat(r.format);
            in.blinkData = false;
            add(EvaluateMeasurement(in).text, x, y, FL_HELVETICA_BOLD,
                pane.ValueSize(line, in.format), {0, 255, 0});
        }
        ASSERT_GT(shown.all.size(), 10u);
        win.hide();
    }
};

// Every caption and value of the TORQ and ECLSS panes reads over the
// model at each screen size: in every stretch of a text as wide as its
// size, some pixels differ clearly from the picture beneath them (the same
// view without texts). A white caption over the white chamber, or a green
// value over a green sphere, drawn without an outline, leaves its stretch
// as the picture was.
TEST_P(TextContrast, EveryTextReadsOverThePictureBeneath) {
    const ContrastCase c = GetParam();
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(ShowPane(c, shown));
    const int kW = shown.w, kH = shown.h;
    auto differs = [&](int x, int y) {
        const size_t at = (size_t(y) * kW + x) * 3;
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(shown.texts[at + k] - shown.beneath[at + k]);
        return d > 150;
    };
    int checked = 0;
    for (const Text& t : shown.all) {
        fl_font(t.font, t.size);
        const int left = static_cast<int>(t.left);
        const int baseline = static_cast<int>(t.baseline);
        const int right = left + static_cast<int>(GlTextWidth(t.text));
        const int top = baseline - t.size, bottom = baseline + 2;
        if (left < 0 || right >= kW || top < 0 || bottom >= kH) continue;
        // A stretch of blanks has nothing to show.
        for (int from = left; from + t.size <= right; from += t.size) {
            const size_t first = static_cast<size_t>(from - left) * t.text.size() / (right - left);
            const size_t last =
                static_cast<size_t>(from + t.size - left) * t.text.size() / (right - left);
            if (t.text.find_first_not_of(' ', first) >= last) continue;
            int count = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = from; x < from + t.size; ++x) count += differs(x, y);
            ++checked;
            EXPECT_GE(count, t.size / 2)
                << c.name << " \"" << t.text << "\" at pane pixels " << from << ".."
                << from + t.size << " x " << top << ".." << bottom << " y: " << count
                << " pixels differ from the picture beneath";
        }
    }
    EXPECT_GT(checked, 20);
}

// A text's coverage as the toolkit draws it, each character from its own
// pen position rounded to a pixel, as the pane's texts are drawn: rows top
// down, `left` and `top` the pane pixel of its first column and row.
struct Coverage {
    int left = 0, top = 0, w = 0, h = 0;
    std::vector<unsigned char> alpha;
    unsigned char at(int x, int y) const {
        x -= left;
        y -= top;
        return x >= 0 && y >= 0 && x < w && y < h ? alpha[size_t(y) * w + x] : 0;
    }
};
Coverage CoverageOf(const std::string& text, int font, int size, double left, double baseline) {
    fl_font(font, size);
    constexpr int kMargin = 4;
    auto pixel = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    Coverage c;
    c.left = pixel(left) - kMargin;
    c.w = static_cast<int>(std::ceil(fl_width(text.c_str()))) + 4 * kMargin;
    c.h = fl_height() + 2 * kMargin;
    const int base = kMargin + fl_height() - fl_descent();
    // The row above the baseline lands on the pane's row under the pen.
    c.top = pixel(baseline) - base;
    c.alpha = DrawnCoverage(c.w, c.h, [&] {
        double pen = left;
        for (char ch : text) {
            fl_draw(&ch, 1, pixel(pen) - c.left, base);
            pen += fl_width(&ch, 1);
        }
    });
    return c;
}

// Every caption's and value's letters stand apart from what surrounds
// them, at each screen size, over the white and cyan parts of the model as
// over the black: the brightest pixel the letters leave untouched inside
// the span of their ink (counters, gaps, and the ground between them) has
// a contrast ratio of at least 4.5 with the letters' own full pixels. A
// small white caption over the white chamber with only its outline, which
// leaves the counters open, shows white letters in white holes.
TEST_P(TextContrast, LettersStandApartFromWhatSurroundsThem) {
    const ContrastCase c = GetParam();
    Shown shown;
    ASSERT_NO_FATAL_FAILURE(ShowPane(c, shown));
    const int kW = shown.w, kH = shown.h;
    auto pixel = [&](const std::vector<unsigned char>& rgb, int x, int y) {
        return &rgb[(size_t(y) * kW + x) * 3];
    };
    constexpr unsigned char kFull = 192;
    int checked = 0;
    std::vector<std::string> overBright;
    for (const Text& t : shown.all) {
        const Coverage cover = CoverageOf(t.text, t.font, t.size, t.left, t.baseline);
        if (cover.left - 1 < 0 || cover.top - 1 < 0 || cover.left + cover.w + 1 >= kW ||
            cover.top + cover.h + 1 >= kH)
            continue;
        // The placement a rounding apart at which the letters' full pixels
        // lie nearest their colour.
        long best = LONG_MAX;
        int bx = 0, by = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                long off = 0;
                for (int y = 0; y < cover.h; ++y)
                    for (int x = 0; x < cover.w; ++x) {
                        if (cover.alpha[size_t(y) * cover.w + x] < kFull) continue;
                        const unsigned char* p =
                            pixel(shown.texts, cover.left + x + dx, cover.top + y + dy);
                        off += std::abs(p[0] - t.colour.r) + std::abs(p[1] - t.colour.g) +
                               std::abs(p[2] - t.colour.b);
                    }
                if (off < best) {
                    best = off;
                    bx = dx;
                    by = dy;
                }
            }
        // The letters' full pixels and the span of their ink.
        double letters = 0;
        int full = 0, x0 = INT_MAX, x1 = INT_MIN, y0 = INT_MAX, y1 = INT_MIN;
        for (int y = 0; y < cover.h; ++y)
            for (int x = 0; x < cover.w; ++x) {
                const unsigned char a = cover.alpha[size_t(y) * cover.w + x];
                if (a == 0) continue;
                const int px = cover.left + x + bx, py = cover.top + y + by;
                x0 = std::min(x0, px);
                x1 = std::max(x1, px);
                y0 = std::min(y0, py);
                y1 = std::max(y1, py);
                if (a < kFull) continue;
                letters += Luminance(pixel(shown.texts, px, py));
                ++full;
            }
        if (full == 0) continue;
        letters /= full;
        double around = 0;
        bool bright = false;
        int ax = 0, ay = 0;
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                if (cover.at(px - bx, py - by) != 0) continue;
                const double l = Luminance(pixel(shown.texts, px, py));
                if (l > around) {
                    around = l;
                    ax = px;
                    ay = py;
                }
                bright = bright || Luminance(pixel(shown.beneath, px, py)) > 0.5;
            }
        if (bright) overBright.push_back(t.text);
        ++checked;
        const unsigned char* a = pixel(shown.texts, ax, ay);
        EXPECT_GE(ContrastRatio(letters, around), 4.5)
            << c.name << " \"" << t.text << "\": letters of luminance " << letters
            << ", the brightest pixel between them " << Rgb{a[0], a[1], a[2]} << " at pane pixel "
            << ax << "," << ay;
    }
    EXPECT_GT(checked, 20);
    // The texts the test was made for lie over the white and cyan parts.
    const std::vector<std::string> named =
        c.modelType == 1 ? std::vector<std::string>{"NOZZLE CLNT T", "SHUTDOWN CMD", "PURGE SEQ",
                                                    "CTRL A FAULT", "CTRL B FAULT"}
                         : std::vector<std::string>{"FREON 1 FLOW", "FREON 2 FLOW", "FREON 1 IN T",
                                                    "FREON 2 IN T", "NH3 BOILER T", "FC 1 COOL T",
                                                    "FC 2 COOL T"};
    for (const std::string& n : named)
        EXPECT_NE(std::find(overBright.begin(), overBright.end(), n), overBright.end())
            << c.name << " \"" << n << "\" over a white or cyan part";
}

INSTANTIATE_TEST_SUITE_P(Panes, TextContrast,
                         ::testing::Values(ContrastCase{"torq1_1280", 1, 1280, 1024},
                                           ContrastCase{"torq1_1024", 1, 1024, 768},
                                           ContrastCase{"torq1_800", 1, 800, 600},
                                           ContrastCase{"eclss_1280", 7, 1280, 1024},
                                           ContrastCase{"eclss_1024", 7, 1024, 768},
                                           ContrastCase{"eclss_800", 7, 800, 600}),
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

// The pixels a text lit, in GL window coordinates (rows from the bottom);
// -1 where it lit none.
struct Ink {
    int left = -1, right = -1, bottom = -1, top = -1;
};

// A GL window that draws texts as the panes draw theirs, each alone at
// (10, 10) in its size, and keeps how far each moved the raster position and
// the pixels each lit, in pixels; `blank` is a blank's width at the first
// text's size.
class TextProbe : public Fl_Gl_Window {
  public:
    struct Text {
        std::string text;
        int size;
    };
    TextProbe(int size, const std::vector<std::string>& texts)
        : TextProbe([&] {
              std::vector<Text> sized;
              for (const std::string& t : texts) sized.push_back({t, size});
              return sized;
          }()) {}
    explicit TextProbe(std::vector<Text> texts)
        : Fl_Gl_Window(0, 0, 400, 100), texts_(std::move(texts)) {}
    void draw() override {
        glViewport(0, 0, w(), h());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w(), 0, h(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        advances.clear();
        inks.clear();
        for (const Text& t : texts_) {
            gl_font(FL_HELVETICA_BOLD, t.size);
            if (advances.empty()) blank = GlTextWidth(" ");
            glClear(GL_COLOR_BUFFER_BIT);
            DrawGlText(t.text, 10, 10);
            float at[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, at);
            advances.push_back(at[0] - 10);
            inks.push_back(Lit());
        }
    }
    float blank = 0;
    std::vector<float> advances;
    std::vector<Ink> inks;

  private:
    std::vector<Text> texts_;

    Ink Lit() const {
        std::vector<unsigned char> rgb(size_t(w()) * h() * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        Ink ink;
        for (int y = 0; y < h(); ++y)
            for (int x = 0; x < w(); ++x) {
                const unsigned char* p = &rgb[(size_t(y) * w() + x) * 3];
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (ink.bottom < 0) ink.bottom = y;
                ink.top = y;
            }
        return ink;
    }
};

// A blank in a pane's text advances by its width like any character: an
// overlay identifier stands apart from its value, a label keeps its words
// apart, and leading blanks of a formatted value keep their place.
TEST_F(PaneWindow, BlanksInPaneTextAdvanceByTheirWidth) {
    const std::vector<std::string> texts = {"0003009", "000 3009", "LO2TANK", "LO2 TANK", "12.5",
                                            "  12.5",  " ",        "089OFF",  "089 OFF"};
    // The overlay's font at the three screens' sizes, and a label's.
    for (int size : {8, 10, 11, 13}) {
        TextProbe probe(size, texts);
        probe.show();
        for (int i = 0; i < 50 && probe.advances.empty(); ++i) Run(0.1);
        ASSERT_EQ(probe.advances.size(), texts.size()) << size;
        const float blank = probe.blank;
        const std::vector<float>& a = probe.advances;
        EXPECT_GT(blank, 0) << size;
        EXPECT_GT(a[0], 0) << size;
        EXPECT_EQ(a[1], a[0] + blank) << size;
        EXPECT_EQ(a[3], a[2] + blank) << size;
        EXPECT_EQ(a[5], a[4] + 2 * blank) << size;
        EXPECT_EQ(a[6], blank) << size;
        EXPECT_EQ(a[8], a[7] + blank) << size;
        probe.hide();
    }
}

// The violation box holds a measurement's text at every length it has a
// box for, on the panes of the three screens: the widest text of that
// length, drawn at the size it draws in, lights no pixel outside the box
// that frames it (from a tenth of a unit left of the label position to its
// reach), and its digits stand at least three quarters of their design
// height (the least a trainee reads on the smallest screen; the digits of
// the pane's font stand 0.73 of its size).
TEST_F(PaneWindow, ViolationBoxHoldsItsTextAtEveryLength) {
    struct Case {
        std::string where;
        int paneH, design;
        std::string widest;
    };
    std::vector<Case> cases;
    std::vector<TextProbe::Text> texts;
    const struct { int w, h; } screens[] = {{1280, 1024}, {1024, 768}, {800, 600}};
    for (const auto [screenW, screenH] : screens) {
        const float sx = ScreenScale::FactorX(screenW), sy = ScreenScale::FactorY(screenH);
        for (int paneH : {ScaleBy(sy, 440), ScaleBy(sy, 400)}) {
            for (size_t n = 1; n <= kLongestBoxedText; ++n) {
                const std::string format = "%" + std::to_string(n) + ".0f";
                const std::string widest = OverlayWidestText(format);
                ASSERT_EQ(widest.size(), n);
                cases.push_back({std::to_string(screenW) + " pane " + std::to_string(paneH) +
                                     " length " + std::to_string(n),
                                 paneH, static_cast<int>(13 * sx), widest});
                texts.push_back({widest, OverlayTextSize(format, paneH, sx)});
            }
        }
    }
    TextProbe probe(texts);
    probe.show();
    for (int i = 0; i < 50 && probe.inks.empty(); ++i) Run(0.1);
    ASSERT_EQ(probe.inks.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.where);
        const Ink& ink = probe.inks[i];
        ASSERT_GE(ink.left, 0);
        probe.make_current();
        gl_font(FL_HELVETICA_BOLD, texts[i].size);
        const double px = OverlayUnitPixels(c.paneH);
        const float reach = OverlayBoxReach(c.widest, OverlayBoxWidth(c.widest.size()), c.paneH);
        // The box fills the pixels whose centres lie inside it.
        EXPECT_GT(ink.left + 0.5, 10 - 0.1 * px);
        EXPECT_LT(ink.right + 0.5, 10 + reach * px)
            << "the text ends at column " << ink.right << ", the box at " << 10 + reach * px;
        EXPECT_GE(ink.top - ink.bottom + 1, static_cast<int>(0.75 * 0.73 * c.design))
            << "the digits stand " << ink.top - ink.bottom + 1 << " pixels at size "
            << texts[i].size;
    }
    probe.hide();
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
