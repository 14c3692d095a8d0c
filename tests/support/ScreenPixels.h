// Screenshots of a test's X server and what their pixels hold, through
// ImageMagick: one pixel, the colours of a region, a region's RGB rows; and
// regions and the windows shown read from the X server directly.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace orven::testing {

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c);

// The whole screen of the display into file (PNG); a copy stays in
// $ORVEN_SCREENSHOT_DIR under the same name when that is set.
bool ScreenShot(const std::string& display, const std::string& file);

Rgb Pixel(const std::string& png, int x, int y);
// The histogram lines of a region ("count: (r,g,b) #RRGGBB name").
std::string RegionColours(const std::string& png, int x, int y, int w, int h);
// Whether a colour ("#RRGGBB") appears in the region.
bool RegionHas(const std::string& png, int x, int y, int w, int h, const std::string& hex);
// The region as top-down RGB rows (w x 3 bytes each), cut to the part on
// the picture; empty on failure. A picture is read once while its file
// holds the same bytes: the regions of one shot come from memory.
std::vector<unsigned char> RegionRgb(const std::string& png, int x, int y, int w, int h);

// The runs of a region's rows, top down, that hold ink: a pixel nearer
// `ink` than `ground`, in the region's RGB rows (w x h, as RegionRgb gives
// them). Each run's first row and how many rows it spans; InkColumns the
// same of its columns, left to right. The rows of a line of text give its
// letters' height in pixels.
struct InkRun {
    int first = 0, length = 0;
};
std::vector<InkRun> InkRows(const std::vector<unsigned char>& rgb, int w, int h, const Rgb& ground,
                            const Rgb& ink);
std::vector<InkRun> InkColumns(const std::vector<unsigned char>& rgb, int w, int h,
                               const Rgb& ground, const Rgb& ink);

// The colour ScreenReader::MarkUndrawn paints a window with; no picture of
// the system's holds it.
inline constexpr Rgb kUndrawnMark{1, 254, 127};
// Whether RGB pixels hold kUndrawnMark.
bool HoldsMark(const std::vector<unsigned char>& rgb);

// Whether a read of a window's own pixels (OwnPixels) shows its drawn
// picture: no kUndrawnMark is left and it holds more than one colour. A
// window mapped but not drawn yet shows its background colour or, without
// one, whatever the screen showed there: the black root window, or the
// picture of a window below it, which would pass as drawn. Painting the
// window with MarkUndrawn first tells the two apart. The window may keep
// redrawing: this does not wait for it to be still.
bool DrawnPicture(const std::vector<unsigned char>& pixels);

// Regions of a display's screen read by this process straight from the X
// server: a few milliseconds each, so the moment they show is known (a
// screenshot by another program can take a second on a loaded machine).
class ScreenReader {
  public:
    explicit ScreenReader(const std::string& display);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;
    bool ok() const { return display_ != nullptr; }
    // As RegionRgb; empty on failure (a region off the screen).
    std::vector<unsigned char> Region(int x, int y, int w, int h);
    // The top-level windows that show now, bottom first.
    struct Window {
        unsigned long id;
        int x, y, w, h;
    };
    std::vector<Window> ShownWindows();
    // The pixels a top-level window that shows draws itself, as RGB of its
    // rows top down: those of its subwindows (which draw apart from it,
    // some of them all the time) and those off the screen are left out.
    // Empty when it does not show.
    std::vector<unsigned char> OwnPixels(unsigned long window);
    // Paints a top-level window's own pixels kUndrawnMark and sends it an
    // Expose of its whole area, so that from then on its pixels show the
    // mark until its program draws it (the toolkit draws on any Expose; a
    // double-buffered window copies its picture back). False when the
    // window is gone.
    bool MarkUndrawn(unsigned long window);
    // Paints a window, a subwindow too, kUndrawnMark without asking it to
    // draw: the mark stays until its program next draws there on its own
    // (a GL pane's swap after a draw it was asked for), so that draw is up
    // once the mark is gone, and the program counts no extra draw. What the
    // program sent before must have reached the server (XSync on its own
    // connection), or an earlier picture could land over the mark. False
    // when the window does not show.
    bool PaintMark(unsigned long window);
    // A window's pixels at its place on the screen, its subwindows' with
    // them, as RGB of its rows top down; empty when it does not show whole.
    std::vector<unsigned char> WindowPixels(unsigned long window);
    // Asks a top-level window to close as a window manager does for its
    // close box (WM_DELETE_WINDOW); false when the request was not sent.
    bool PressCloseBox(unsigned long window);
    // The same for each top-level window of that title; how many were asked.
    int AskToClose(const std::string& title);
    // Whether another client holds the pointer, as a program does while
    // one of its menus takes the events: seen by taking it for this
    // process, given back at once.
    bool PointerHeld();

  private:
    void* display_ = nullptr;  // the X connection
};

// Waits until the server shows a draw of a window of this process (a GL
// pane's swap): once the window shows, the program's earlier requests are
// made to reach the server over its connection `programDisplay`, the window
// is painted with the kit's mark (PaintMark) and `ask` asks for the draw;
// `drew` runs a turn of the program's loop and tells whether the program has
// drawn since. The draw is up once it has and the window's pixels are a
// DrawnPicture. False when the window never showed or the draw never came
// in `ms`.
bool DrawShown(ScreenReader& screen, unsigned long window, void* programDisplay,
               const std::function<void()>& ask, const std::function<bool()>& drew, int ms);

// Counts the top-level windows a display maps, by title, from its making
// on. A window mapped again counts again, and a message box is a window of
// its own each time it shows: a box that shows twice is told apart from
// one that stays.
class MappedWindows {
  public:
    explicit MappedWindows(const std::string& display);
    ~MappedWindows();
    MappedWindows(const MappedWindows&) = delete;
    MappedWindows& operator=(const MappedWindows&) = delete;
    bool ok() const { return display_ != nullptr; }
    // Times a window of that title has been mapped, up to the moment of
    // the call; -1 when the server did not answer.
    int Count(const std::string& title);

  private:
    void Watch();
    void* display_ = nullptr;  // the X connection, the watching thread's own
    std::mutex mutex_;
    std::condition_variable caughtUp_;
    std::map<std::string, int> counts_;
    long asked_ = 0, answered_ = 0;  // Count's requests, and the ones served
    bool stop_ = false;
    std::thread watcher_;
};

// The rows a window the program opens keeps free above it, for a window
// manager's title bar.
inline constexpr int kTitleBarRows = 30;

// The readable floor a trainee's text is held to on the screen at every
// size: capitals at least 6 px tall. The tests hold texts to this number,
// not to the program's own constant, so that a lowered floor shows.
inline constexpr int kFloorCapitals = 6;

// How many rows of a top-down RGB region w pixels wide lie from the first
// to the last that holds a pixel passing `is`: the height a text's ink
// takes; 0 when none does.
int InkHeight(const std::vector<unsigned char>& rgb, int w,
              const std::function<bool(const unsigned char*)>& is);
// Whether an RGB pixel lies nearer a text's colour than its ground's.
bool NearerTo(const unsigned char* p, const Rgb& ink, const Rgb& ground);
// The relative luminance of an sRGB pixel (0 black to 1 white), and the
// contrast ratio of two luminances (1 to 21): 4.5 reads as text.
double Luminance(const unsigned char* p);
double ContrastRatio(double a, double b);

}  // namespace orven::testing
