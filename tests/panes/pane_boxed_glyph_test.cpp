// A measurement's digits, signs and points keep their shapes on its
// violation and warning boxes: each glyph, drawn by the panes' text code in
// a GL window, has the ink on every box colour that it has off a box at the
// same size.
#include "PaneWindowKit.h"
#include "GlText.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace orven::testing {

namespace {

constexpr char kGlyphs[] = "0123456789.-E";
constexpr int kGlyphCount = sizeof kGlyphs - 1;
constexpr int kCell = 24;  // pixels a side, round a glyph of size 13 and its margins

// A text's looks: off a box in green, a value's colour inside its limits,
// on its black ground; and on each box a measurement stands on, the two
// phases of a failure's blink and a warning.
struct Look {
    const char* name;
    bool box;
    Rgb ground, text;
};
const Look kLooks[] = {
    {"off a box", false, {0, 0, 0}, {0, 255, 0}},
    {"on the red box of a failure's blink-on", true, {255, 0, 0}, {0, 0, 0}},
    {"on the black box of a failure's blink-off", true, {0, 0, 0}, {255, 0, 0}},
    {"on a warning's yellow box", true, {255, 255, 0}, {0, 0, 0}},
};
constexpr int kLookCount = sizeof kLooks / sizeof kLooks[0];

// The overlay's sizes on each screen: its design size there down to the
// share it is lowered to at most to fit its box; each with the screens
// (their widths) that draw it.
std::vector<std::pair<int, std::string>> OverlaySizes() {
    std::map<int, std::string> screens;
    for (int width : {1280, 1024, 800}) {
        const int design = static_cast<int>(13 * ScreenScale::FactorX(width));
        for (int s = design; s >= std::lround(design * kReadableShare); --s)
            screens[s] += (screens[s].empty() ? "" : " and ") + std::to_string(width);
    }
    return {screens.begin(), screens.end()};
}

// Each glyph alone in a cell, a row of cells for each look at each size.
class GlyphSheet : public Fl_Gl_Window {
  public:
    explicit GlyphSheet(std::vector<int> sizes)
        : Fl_Gl_Window(0, 0, kGlyphCount * kCell,
                       static_cast<int>(sizes.size()) * kLookCount * kCell),
          sizes_(std::move(sizes)) {}
    // A cell's left column and top row in the window.
    static int CellX(int glyph) { return glyph * kCell; }
    static int CellY(int sizeRow, int look) { return (sizeRow * kLookCount + look) * kCell; }

    void draw() override {
        glViewport(0, 0, w(), h());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, w(), 0, h(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        auto colour = [](const Rgb& c) {
            glColor3ub(static_cast<GLubyte>(c.r), static_cast<GLubyte>(c.g),
                       static_cast<GLubyte>(c.b));
        };
        for (size_t row = 0; row < sizes_.size(); ++row) {
            gl_font(FL_HELVETICA_BOLD, sizes_[row]);
            for (int look = 0; look < kLookCount; ++look) {
                const Look& l = kLooks[look];
                const float bottom =
                    static_cast<float>(h() - CellY(static_cast<int>(row), look) - kCell);
                for (int i = 0; i < kGlyphCount; ++i) {
                    const float left = static_cast<float>(CellX(i));
                    if (l.box) {
                        colour(l.ground);
                        glRectf(left, bottom, left + kCell, bottom + kCell);
                    }
                    colour(l.text);
                    // A pane's label positions fall between pixels.
                    DrawGlText(std::string(1, kGlyphs[i]), left + 6.3f, bottom + 6.6f,
                               l.box ? OnBox::Yes : OnBox::No);
                }
            }
        }
    }

  private:
    std::vector<int> sizes_;
};

// How far each pixel of a cell stands from the look's ground towards its
// text colour, 0 to 1, rows top down.
std::vector<double> InkOf(const std::vector<unsigned char>& pixels, int w, int cx, int cy,
                          const Look& l) {
    const double d[3] = {double(l.text.r - l.ground.r), double(l.text.g - l.ground.g),
                         double(l.text.b - l.ground.b)};
    const double g[3] = {double(l.ground.r), double(l.ground.g), double(l.ground.b)};
    const double norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    std::vector<double> ink(kCell * kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const unsigned char* p = &pixels[(size_t(cy + y) * w + cx + x) * 3];
            double t = 0;
            for (int c = 0; c < 3; ++c) t += (p[c] - g[c]) * d[c];
            ink[size_t(y) * kCell + x] = std::clamp(t / norm, 0.0, 1.0);
        }
    return ink;
}

// A cell's ink as rows of characters, a darker one for more ink.
std::string Picture(const std::vector<double>& ink) {
    std::string s;
    for (int y = 0; y < kCell; ++y) {
        std::string row;
        for (int x = 0; x < kCell; ++x) {
            const double t = ink[size_t(y) * kCell + x];
            row += t >= 0.75 ? '#' : t >= 0.5 ? '+' : t >= 0.25 ? '.' : t > 0.02 ? ',' : ' ';
        }
        if (row.find_first_not_of(' ') != std::string::npos) s += "  |" + row + "|\n";
    }
    return s;
}

// Every digit, sign and point of a measurement keeps its shape on each box
// at every size the overlay takes on the three screens. A glyph's mask at
// a level holds the pixels that stand at least that far from the ground
// towards the text colour; at each of the levels a quarter (a faint stroke
// a small size spreads over two rows), a half and three quarters, the
// boxed glyph's mask is the unboxed one's: no pixel differs, where a pixel
// within two steps of 255 of the level counts as either (the blend's
// rounding). One pixel is the gap of a small 5 or the counter of a small
// 8, so no more is allowed.
TEST_F(PaneWindow, BoxedGlyphsKeepTheirShapeOnEveryBox) {
    const std::vector<std::pair<int, std::string>> sizes = OverlaySizes();
    std::vector<int> only;
    for (const auto& s : sizes) only.push_back(s.first);
    GlyphSheet sheet(only);
    sheet.show();
    ScreenReader screen(ProgramDisplay().x().display());
    ASSERT_TRUE(screen.ok());
    ASSERT_TRUE(WaitFor(
        [&] {
            Fl::wait(0.05);
            return sheet.shown() && screen.MarkUndrawn(fl_xid(&sheet));
        },
        10000, 10));
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(WaitFor(
        [&] {
            Fl::wait(0.05);
            pixels = screen.OwnPixels(fl_xid(&sheet));
            return DrawnPicture(pixels);
        },
        10000, 10))
        << "the sheet was never drawn";
    ASSERT_EQ(pixels.size(), size_t(sheet.w()) * sheet.h() * 3);
    Shot("boxed_glyphs");
    constexpr double kLevels[] = {0.25, 0.5, 0.75};
    constexpr double kRounding = 2.0 / 255;
    for (size_t row = 0; row < sizes.size(); ++row)
        for (int i = 0; i < kGlyphCount; ++i) {
            const int cx = GlyphSheet::CellX(i);
            const std::vector<double> plain =
                InkOf(pixels, sheet.w(), cx, GlyphSheet::CellY(int(row), 0), kLooks[0]);
            ASSERT_GT(*std::max_element(plain.begin(), plain.end()), 0.5)
                << "'" << kGlyphs[i] << "' at size " << sizes[row].first << " drew no ink";
            for (int look = 1; look < kLookCount; ++look) {
                const std::vector<double> boxed =
                    InkOf(pixels, sheet.w(), cx, GlyphSheet::CellY(int(row), look), kLooks[look]);
                std::ostringstream differ;
                for (double level : kLevels) {
                    int n = 0;
                    for (size_t p = 0; p < plain.size(); ++p) {
                        const double lo = std::min(plain[p], boxed[p]),
                                     hi = std::max(plain[p], boxed[p]);
                        n += lo < level - kRounding && hi >= level + kRounding;
                    }
                    if (n > 0) differ << " " << n << " pixels at level " << level << ";";
                }
                EXPECT_TRUE(differ.str().empty())
                    << "'" << kGlyphs[i] << "' at size " << sizes[row].first
                    << " (an overlay size at " << sizes[row].second << ") " << kLooks[look].name
                    << " differs from it off a box:" << differ.str() << "\n  off a box:\n"
                    << Picture(plain) << "  " << kLooks[look].name << ":\n"
                    << Picture(boxed);
            }
        }
}

}  // namespace

}  // namespace orven::testing
