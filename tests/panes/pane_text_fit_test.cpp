// Pane texts drawn in a GL window: blanks advance by their width, and the
// violation box holds a measurement's text at every length.
#include "PaneWindowKit.h"
#include "GlText.h"
#include "Overlay.h"
#include "ScreenScale.h"

#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace orven::testing {

namespace {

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

}  // namespace

}  // namespace orven::testing
