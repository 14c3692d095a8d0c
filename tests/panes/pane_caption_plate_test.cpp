// A labelling-file caption over the model: its outline and plate blended
// over the picture as over black.
#include "PaneWindowKit.h"
#include "GlText.h"
#include "Overlay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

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

}  // namespace

}  // namespace orven::testing
