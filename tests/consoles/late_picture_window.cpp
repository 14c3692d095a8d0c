// A window that shows before it draws, as a busy program's window does:
// it is mapped, then the program takes `delay_ms` before it runs its loop,
// which draws the picture (white, with a black frame). A "plain" window has
// a background colour the X server paints; a "double" one has none.
//   late_picture_window TITLE DELAY_MS plain|double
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
    Late(const char* title) : Base(100, 100, 300, 200, title) {}
    void draw() override {
        fl_color(FL_WHITE);
        fl_rectf(0, 0, Base::w(), Base::h());
        fl_color(FL_BLACK);
        fl_rect(20, 20, Base::w() - 40, Base::h() - 40);
    }
};

template <class Base>
int Run(const char* title, int delayMs) {
    auto* window = new Late<Base>(title);
    window->end();
    window->show();
    XSync(fl_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return Fl::run();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int delay = std::atoi(argv[2]);
    return std::strcmp(argv[3], "double") == 0 ? Run<Fl_Double_Window>(argv[1], delay)
                                               : Run<Fl_Window>(argv[1], delay);
}
