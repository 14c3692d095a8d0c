#include "InfoWindow.h"

#include "TextFit.h"

#include "CloseBox.h"
#include "ScreenScale.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace orven {

InfoWindow::InfoWindow(int x, int y, int w, int h, int mode, const char* label)
    : Fl_Window(x, y, w, h, label) {
    ScreenScale* scale = ScreenScale::Instance();
    sx_ = scale->ScaleX();
    sy_ = scale->ScaleY();
    auto X = [this](int v) { return ScaleBy(sx_, v); };
    auto Y = [this](int v) { return ScaleBy(sy_, v); };
    if (mode == 0) {
        messageList = new Fl_Browser(0, 0, X(600), Y(120));
        messageList->type(FL_MULTI_BROWSER);
        messageList->box(FL_DOWN_BOX);
        messageList->color(30);
        messageList->textsize(X(13));
        messageList->textcolor(215);
        // Built before the window opens, it is shown scrolled to its last
        // line: its frame stands as designed, the list inside it whole rows
        // high.
        FitListToWholeRows(*messageList);
    } else if (mode == 1) {
        iconBox = new Fl_Box(X(10), Y(10), X(30), Y(30), "i");
        iconBox->box(FL_THIN_UP_BOX);
        iconBox->labelfont(FL_TIMES_BOLD);
        iconBox->labelsize(X(26));
        iconBox->color(FL_WHITE);
        iconBox->labelcolor(FL_BLUE);
        textBox = new Fl_Box(X(50), Y(10), X(190), Y(110));
        textBox->labelfont(FL_HELVETICA_BOLD);
        textBox->labelsize(std::max(X(12), ReadableSize(FL_HELVETICA_BOLD)));
        textBox->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        okButton = new Fl_Return_Button(0, 0, X(70), Y(25), "OK");
        okButton->labelsize(textBox->labelsize());
        okButton->shortcut(FL_Escape);
        okButton->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
        SetNote("");
    }
    // Closing the group here keeps windows built later from becoming
    // children of this one.
    end();
}

void InfoWindow::SetNote(const char* text) {
    if (!textBox) return;
    textBox->copy_label(text ? text : "");
    // Without a display (table tests) the window keeps its layout.
    if (!fl_display) return;
    auto X = [this](int v) { return ScaleBy(sx_, v); };
    auto Y = [this](int v) { return ScaleBy(sy_, v); };
    const int size = textBox->labelsize();
    fl_font(textBox->labelfont(), size);
    int textW = 0, textH = 0;
    textBox->measure_label(textW, textH);
    textW += 2 * kLabelInset;
    // The button's arrow takes a square of its height beside the label.
    fl_font(okButton->labelfont(), okButton->labelsize());
    const int okH = std::max(Y(25), okButton->labelsize() + 10);
    const int okW = std::max(X(70), static_cast<int>(fl_width("OK")) + okH + 4 * kLabelInset);
    int winW = std::max({w(), X(50) + textW + X(10), okW + 2 * X(10)});
    int winH = std::max(h(), Y(10) + textH + Y(10) + okH + Y(10));
    ScreenScale* screen = ScreenScale::Instance();
    screen->FitOnScreen(winW, winH);
    int winX = x(), winY = y();
    screen->KeepOnScreen(winX, winY, winW, winH);
    // The window's own resizing would scale its children: they are placed
    // after it.
    resize(winX, winY, winW, winH);
    iconBox->resize(X(10), Y(10), X(30), Y(30));
    textBox->resize(X(50), Y(10), winW - X(50) - X(10), winH - okH - 3 * Y(10));
    okButton->resize(winW - X(10) - okW, winH - Y(10) - okH, okW, okH);
    redraw();
}

namespace {

struct Rect {
    int x, y, w, h;
};

// The places on the screen of the top-level windows of that title that
// show, of any program: the root's children, or theirs where a window
// manager frames them.
std::vector<Rect> ShownWindowsTitled(const char* title) {
    std::vector<Rect> found;
    const ::Window root = RootWindow(fl_display, fl_screen);
    auto look = [&](auto& self, ::Window w, int depth) -> void {
        XWindowAttributes a;
        if (!XGetWindowAttributes(fl_display, w, &a) || a.map_state != IsViewable) return;
        char* name = nullptr;
        if (XFetchName(fl_display, w, &name) && name) {
            const bool same = std::strcmp(name, title) == 0;
            XFree(name);
            int x = 0, y = 0;
            ::Window child = 0;
            if (same && XTranslateCoordinates(fl_display, w, root, 0, 0, &x, &y, &child))
                found.push_back({x, y, a.width, a.height});
            if (same) return;
        }
        if (depth == 0) return;
        ::Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(fl_display, w, &r, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) self(self, children[i], depth - 1);
        if (children) XFree(children);
    };
    ::Window r = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(fl_display, root, &r, &parent, &children, &count)) return found;
    // A window manager's frame holds the program's window, at most two
    // levels down.
    for (unsigned i = 0; i < count; ++i) look(look, children[i], 2);
    if (children) XFree(children);
    return found;
}

// Whether two windows overlap, the title bar room above each counted.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y - kTitleBarRoom < b.y + b.h &&
           b.y - kTitleBarRoom < a.y + a.h;
}

}  // namespace

void SystemStatusConsole::Show() {
    if (window_->shown()) {
        window_->show();
        return;
    }
    fl_open_display();
    const std::vector<Rect> others = ShownWindowsTitled(window_->label());
    const int step = window_->h() + kTitleBarRoom;
    for (int y = window_->y(); y >= kTitleBarRoom; y -= step) {
        const Rect here{window_->x(), y, window_->w(), window_->h()};
        if (std::none_of(others.begin(), others.end(),
                         [&](const Rect& o) { return Overlap(here, o); })) {
            window_->position(here.x, here.y);
            break;
        }
    }
    window_->show();
}

SystemStatusConsole* SystemStatusConsole::Instance() {
    static SystemStatusConsole* instance = new SystemStatusConsole();
    return instance;
}

SystemStatusConsole::SystemStatusConsole() {
    ScreenScale* scale = ScreenScale::Instance();
    float sx = scale->ScaleX(), sy = scale->ScaleY();
    window_ = new InfoWindow(ScaleBy(sx, 400), ScaleBy(sy, 850), ScaleBy(sx, 600), ScaleBy(sy, 120),
                             0, "System Status Console");
    CloseOnCloseBoxOnly(*window_);
}

void SystemStatusConsole::AddLine(const char* text) {
    if (!text) text = "";
    std::printf("%s\n", text);
    std::fflush(stdout);
    lines_.emplace_back(text);
    // The list measures its lines with the display's fonts; without a
    // display (table tests) the line is only kept.
    if (!fl_display) return;
    Fl_Browser* list = window_->messageList;
    firstRows_.resize(lines_.size() - 1, 0);
    firstRows_.push_back(list->size() + 1);
    AddFittingRows(list, text);
    list->lineposition(list->size(), Fl_Browser::BOTTOM);
}

void SystemStatusConsole::ShowFrom(size_t line) {
    if (line >= firstRows_.size() || firstRows_[line] == 0) return;
    Fl_Browser* list = window_->messageList;
    list->lineposition(firstRows_[line], Fl_Browser::TOP);
    list->redraw();
}

void AddFittingRows(Fl_Browser* list, const char* text) {
    constexpr const char* kIndent = "    ";
    const double width = ListTextRoom(*list);
    fl_font(list->textfont(), list->textsize());
    if (width < fl_width("MMMMMMMMMM")) {  // no room to break into
        list->add(text);
        return;
    }
    std::string rest = text;
    bool first = true;
    while (fl_width(rest.c_str()) > width) {
        // The longest head that fits, ended at a blank where one is.
        size_t fit = 0;
        while (fit < rest.size() && fl_width(rest.c_str(), static_cast<int>(fit + 1)) <= width)
            ++fit;
        const size_t lead = first ? 0 : std::strlen(kIndent);
        size_t cut = rest.find_last_of(' ', fit);
        if (cut == std::string::npos || cut <= lead || cut > fit) cut = fit;
        if (cut <= lead) cut = lead + 1;  // not even one character fits
        list->add(rest.substr(0, cut).c_str());
        size_t next = rest.find_first_not_of(' ', cut);
        rest = kIndent + (next == std::string::npos ? std::string() : rest.substr(next));
        first = false;
    }
    list->add(rest.c_str());
}

}  // namespace orven
