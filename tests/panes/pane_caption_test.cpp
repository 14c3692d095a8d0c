// The TORQ and ECLSS panes' captions and values read over the model at each
// screen size.
#include "PaneWindowKit.h"
#include "GlText.h"
#include "LabelFile.h"
#include "Overlay.h"
#include "ScreenScale.h"
#include "TextFit.h"

// After the test framework, which has a None of its own.
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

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
        ASSERT_TRUE(db->ReadDataBaseFile());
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

}  // namespace

}  // namespace orven::testing
