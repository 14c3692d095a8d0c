// A window that shows before it draws, as a busy program's window does:
// it is mapped, then the program takes `delay_ms` before it runs its loop,
// which draws the picture (white, with a black frame). A "plain" window has
// a background colour the X server paints; a "double" one has none. A
// "cascaded" one opens 30 pixels right of and below the first, yellow.
//   late_picture_window TITLE DELAY_MS plain|double [cascaded]
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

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

template <class Base>
int Run(const char* title, int delayMs, bool cascaded) {
    auto* window = new Late<Base>(title, cascaded);
    window->end();
    window->show();
    XSync(fl_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return Fl::run();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    const int delay = std::atoi(argv[2]);
    const bool cascaded = argc == 5 && std::strcmp(argv[4], "cascaded") == 0;
    return std::strcmp(argv[3], "double") == 0 ? Run<Fl_Double_Window>(argv[1], delay, cascaded)
                                               : Run<Fl_Window>(argv[1], delay, cascaded);
}
