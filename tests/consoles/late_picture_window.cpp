// A window that shows before it draws, as a busy program's window does:
// it is mapped, then the program takes `delay_ms` before it runs its loop,
// which draws the picture (white, with a black frame). A "plain" window has
// a background colour the X server paints; a "double" one has none. A
// "cascaded" one opens 30 pixels right of and below the first, yellow.
// A "filled" or "halved" one (plain) also draws in two steps DELAY_MS apart:
// first the whole window, or its top half, grey, then the picture.
//   late_picture_window TITLE DELAY_MS plain|double|filled|halved [cascaded]
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace orven::testing {

namespace {

template <class Base>
class Late : public Base {
  public:
    Late(const char* title, bool cascaded)
        : Base(cascaded ? 130 : 100, cascaded ? 130 : 100, 300, 200, title),
          fill_(cascaded ? FL_YELLOW : FL_WHITE) {}
    void draw() override {
        fl_color(fill_);
        fl_rectf(0, 0, Base::w(), Base::h());
        fl_color(FL_BLACK);
        fl_rect(20, 20, Base::w() - 40, Base::h() - 40);
    }

  private:
    Fl_Color fill_;
};

// Draws straight to the window, so each step shows as it is drawn.
class Stepped : public Late<Fl_Window> {
  public:
    Stepped(const char* title, bool cascaded, int delayMs, bool half)
        : Late<Fl_Window>(title, cascaded), delayMs_(delayMs), half_(half) {}
    void draw() override {
        fl_color(FL_GRAY);
        fl_rectf(0, 0, w(), half_ ? h() / 2 - 1 : h());
        XFlush(fl_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        Late<Fl_Window>::draw();
    }

  private:
    int delayMs_;
    bool half_;
};

template <class Window, class... Args>
int Run(int delayMs, Args... args) {
    auto* window = new Window(args...);
    window->end();
    window->show();
    XSync(fl_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return Fl::run();
}

}  // namespace

}  // namespace orven::testing

int main(int argc, char** argv) {
    using namespace orven::testing;
    if (argc != 4 && argc != 5) return 2;
    const char* title = argv[1];
    const int delay = std::atoi(argv[2]);
    const std::string kind = argv[3];
    const bool cascaded = argc == 5 && std::strcmp(argv[4], "cascaded") == 0;
    if (kind == "double") return Run<Late<Fl_Double_Window>>(delay, title, cascaded);
    if (kind == "filled" || kind == "halved")
        return Run<Stepped>(delay, title, cascaded, delay, kind == "halved");
    return Run<Late<Fl_Window>>(delay, title, cascaded);
}
