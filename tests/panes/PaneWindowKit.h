// What the tests of the console panes in windows of their own share: the
// sample working directory and display (PaneWindowKit.cpp), the toolkit's
// runs and shots, and the pane-picture fixture with its values and its TORQ 1
// pane.
#pragma once

#include "AnimationPane.h"
#include "ChildProcess.h"
#include "Consoles.h"
#include "ModelPane.h"
#include "ModelVariablesDataBase.h"
#include "SampleDisplay.h"
#include "ScreenPixels.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orven::testing {

class PaneWindow : public ::testing::Test {
  protected:
    // Runs the toolkit for a while.
    static void Run(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) Fl::wait(0.05);
    }

    // Runs the toolkit until the update asked of the pane (since it had
    // made `before` updates) is on the screen (DrawShown). A pane not shown
    // yet is asked for a picture again once it shows.
    static void AwaitUpdate(ModelGlWindow& pane, int before) {
        // A connection of its own each time: none outlives the display.
        ScreenReader screen(ProgramDisplay().x().display());
        const bool shown = !screen.WindowPixels(fl_xid(&pane)).empty();
        int since = before;
        ASSERT_TRUE(DrawShown(
            screen, fl_xid(&pane), fl_display,
            [&] {
                if (shown) return;
                since = pane.Updates();
                pane.redraw();
            },
            [&] {
                Fl::wait(0.01);
                return pane.Updates() > since;
            },
            20000))
            << "the pane's update was not seen on the screen";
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

// A pane of a model type, in the fixed view or turned.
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
        ASSERT_TRUE(db->ReadDataBaseFile());
        db->settings.blinkData[type].store(0);
        int n = 0;
        for (int line = 0; line < kModelRecords; ++line) {
            const int v = db->lineTable[line];
            const ModelVariableRecord& r = db->records[v];
            if (!ShowsOn(r, type)) continue;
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

}  // namespace orven::testing
