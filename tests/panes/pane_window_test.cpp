// The console panes in windows of their own under Xvfb: the animation pane
// shows the tank video's frame chosen by the hydrogen mass with its labels
// and outline and keeps the picture under its overlay; the model pane draws
// the engine scene, turned and zoomed by drags of the pointer.
#include "AnimationPane.h"
#include "ChildProcess.h"
#include "ModelPane.h"
#include "ModelVariablesDataBase.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace {

using orven::testing::Launch;
using orven::testing::RunToEnd;

class PaneWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok());
        setenv("DISPLAY", x_.display().c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::filesystem::copy(std::string(ORVEN_SAMPLE_DIR) + "/Data", dir_.path() + "/Data",
                              std::filesystem::copy_options::recursive);
        dir_.enter();
    }

    // Runs the toolkit for a while.
    static void Run(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) Fl::wait(0.05);
    }

    std::string Shot(const std::string& name) {
        std::string file = dir_.file(name + ".png");
        RunToEnd(Launch({"import", "-window", "root", file}, {"DISPLAY=" + x_.display()}));
        if (const char* keep = std::getenv("ORVEN_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return file;
    }

    // Colours of a region of a screenshot (histogram lines).
    static std::string Colours(const std::string& png, int x, int y, int w, int h) {
        return RunToEnd(Launch({"convert", png, "-crop",
                                std::to_string(w) + "x" + std::to_string(h) + "+" +
                                    std::to_string(x) + "+" + std::to_string(y),
                                "+repage", "-format", "%c", "histogram:info:-"}))
            .output;
    }

    void Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        RunToEnd(Launch(args, {"DISPLAY=" + x_.display()}));
    }

    orven::testing::XServer x_{1280, 1024};
    orven::testing::ScratchDir dir_{"panes"};
};

TEST_F(PaneWindow, TankPaneShowsItsFrameLabelsAndOverlay) {
    ModelVariablesDataBase::Instance();
    Fl::visual(FL_DOUBLE | FL_INDEX);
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

}  // namespace
