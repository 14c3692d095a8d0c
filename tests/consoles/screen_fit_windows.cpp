// The screen-fit checks of the windows a console opens: each lies on the
// screen with room for a title bar, its description keeps its lines inside
// it, and the menu, the value form and the command dialog have room for
// their texts.
#include "ScreenFitKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orven::testing::consoles::screen_fit {

using namespace std::chrono_literals;

namespace {

// A description window: its text on the white of its text field, which
// reaches down to the window's frame (no scroll bar across: nothing to
// scroll sideways to), and every line ends clear of where a line too long
// is cut, short of the field's right edge (the frame or the scroll bar).
void ExpectDescriptionFits(const std::string& shot, const WindowGeometry& d,
                           const std::string& what) {
    const std::vector<unsigned char> win = RegionRgb(shot, d.x, d.y, d.w, d.h);
    ASSERT_EQ(win.size(), size_t(d.w) * d.h * 3) << what;
    auto white = [&](int x, int y) {
        const unsigned char* p = &win[(size_t(y) * d.w + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    const int frame = 2;
    int right = d.w - 1, bottom = d.h - 1;
    while (right > 0 && !white(right, frame)) --right;
    while (bottom > 0 && !white(frame + 1, bottom)) --bottom;
    EXPECT_GE(bottom, d.h - 1 - frame)
        << what << " text field ends at y " << bottom << " of " << d.h;
    const int w = right - frame + 1, h = bottom - frame + 1;
    ASSERT_GT(w, 0) << what;
    ASSERT_GT(h, 0) << what;
    const Ink ink =
        InkOf(RegionRgb(shot, d.x + frame, d.y + frame, w, h), w, h, [](const unsigned char* p) {
            return std::max({p[0], p[1], p[2]}) < 128;
        });
    ASSERT_TRUE(ink.any()) << what;
    // The toolkit cuts a line at its text area, its right margin (3
    // columns) inside the field: a line that ends there may be cut.
    EXPECT_LT(ink.right, w - 1 - 3) << what << " text " << ink << " in a field " << w << " wide";
}

}  // namespace

// Every window on the screen lies on it whole, with room above it for a
// window manager's title bar.
void ExpectOnScreen(ConsoleRun& r, int w, int h, const std::string& when) {
    for (const ScreenReader::Window& win : r.ShownWindows()) {
        EXPECT_GE(win.x, 0) << when << " window " << win.id;
        EXPECT_GE(win.y, kTitleBarRows)
            << when << " window " << win.id << " " << win.w << "x" << win.h;
        EXPECT_LE(win.x + win.w, w)
            << when << " window " << win.id << " at " << win.x << " " << win.w << " wide";
        EXPECT_LE(win.y + win.h, h)
            << when << " window " << win.id << " at " << win.y << " " << win.h << " high";
    }
}

// A console's written description, opened from its menu, shot and closed.
void ExpectDescription(ConsoleRun& r, const Console& c, const WindowGeometry& g, const Screen& s,
                       const std::string& size) {
    r.Focus(g);
    std::vector<std::string> keys(c.downs, "Down");
    keys.push_back("Return");
    ASSERT_TRUE(r.ThroughMenu([&] { r.KeyAt(g, 100, 600, "alt+a"); }, keys)) << c.title;
    WindowGeometry d;
    ASSERT_TRUE(r.WaitShown(c.description, d, 20s)) << c.description;
    // Its text is measured in the shot: once all of it has drawn.
    ASSERT_TRUE(r.WaitStill(d, 20s)) << c.description;
    const std::string text = r.Shot(size + "_" + c.shot + "_description");
    ExpectDescriptionFits(text, d, size + " " + c.description);
    ExpectOnScreen(r, s.w, s.h, size + " with " + c.description + " open");
    r.run.Click(d.x + d.w / 2, d.y + d.h / 2);
    r.run.Key(d.x + d.w / 2, d.y + d.h / 2, "Escape");
    const Doing step("\"" + std::string(c.description) + "\" closed with Escape");
    ASSERT_TRUE(WaitForS([&] { return !r.run.FindWindow(c.description, d); }, 20s))
        << c.description;
}

// The Master open: an open menu's title is a window of its own over the
// bar, as high as the toolkit makes it from the bar's box, with room for
// the bar's text (the toolkit's size, scaled); and the value form (Apply on
// LCC_T1_PC's menu, click point (240, 96)) lies on the screen.
void ExpectMenuAndValueForm(ConsoleRun& r, const Screen& s, const std::string& size) {
    WindowGeometry g;
    ASSERT_TRUE(r.run.FindWindow("INTEGRATION", g));
    std::vector<unsigned long> before;
    for (const ScreenReader::Window& w : r.ShownWindows()) before.push_back(w.id);
    ASSERT_TRUE(r.ThroughMenu([&] { r.run.Key(g.x + r.X(400), g.y + r.Y(600), "alt+a"); }, {}));
    ASSERT_FALSE(r.StillMenuPicture().empty());
    r.Shot(size + "_menu");
    std::vector<ScreenReader::Window> menu;
    for (const ScreenReader::Window& w : r.ShownWindows())
        if (std::find(before.begin(), before.end(), w.id) == before.end()) menu.push_back(w);
    ASSERT_EQ(menu.size(), 2u) << "the title and the menu";
    const ScreenReader::Window title = menu[0].y < menu[1].y ? menu[0] : menu[1];
    EXPECT_GE(title.h, r.X(14)) << size << " menu title " << title.w << "x" << title.h;
    ASSERT_TRUE(r.CloseMenu());
    ASSERT_TRUE(r.ThroughMenu([&] { r.Click(g, 240, 96, 3); }, {"Down", "Down", "Return"}));
    WindowGeometry form;
    ASSERT_TRUE(r.WaitShown("                               Analog Value Form", form, 20s));
    ASSERT_TRUE(r.WaitStill(form, 20s));
    const std::string shot = r.Shot(size + "_value_form");
    ExpectOnScreen(r, s.w, s.h, size + " with the value form open");
    // Its "A" left of the value field, clear of the form's left edge.
    const int aw = r.X(22), ay = form.y + r.Y(5), ah = r.Y(25);
    const Ink a = InkOf(RegionRgb(shot, form.x, ay, aw, ah), aw, ah, IsLabelInk);
    ASSERT_TRUE(a.any()) << size << " value form";
    EXPECT_GT(a.left, 0) << size << " value form's A " << a;
}

// The console's command dialog (F1): its "Command:" left of the field,
// clear of the dialog's left edge.
void ExpectCommandDialog(ConsoleRun& r, const WindowGeometry& g, const std::string& size) {
    const char* const title = "Enter a Command";
    r.Focus(g);
    r.KeyAt(g, 400, 600, "F1");
    WindowGeometry d;
    ASSERT_TRUE(r.WaitShown(title, d, 20s)) << size;
    ASSERT_TRUE(r.WaitStill(d, 20s)) << size;
    const std::string shot = r.Shot(size + "_command_dialog");
    const int lw = 80, ly = d.y + 10, lh = 25;  // the dialog's own pixels, left of its field
    const Ink label = InkOf(RegionRgb(shot, d.x, ly, lw, lh), lw, lh, IsLabelInk);
    ASSERT_TRUE(label.any()) << size << " command dialog";
    EXPECT_GT(label.left, 0) << size << " command dialog's Command: " << label;
    r.run.Click(d.x + 200, d.y + 82);  // its Cancel
    const Doing step(std::string("\"") + title + "\" closed with Cancel");
    ASSERT_TRUE(WaitForS([&] { return !r.run.FindWindow(title, d); }, 20s)) << size;
}

}  // namespace orven::testing::consoles::screen_fit
