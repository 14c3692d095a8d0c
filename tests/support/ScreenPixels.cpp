/*
 * Reads the pixels and top-level windows of an X display along two paths. Saved screenshots go
 * through ImageMagick programs, and their decoded pictures stay in a small cache; ScreenReader and
 * MappedWindows each open an Xlib connection of their own and ask the server directly. Both paths
 * give tightly packed RGB rows, which the ink, mark and contrast helpers then judge. Xlib reports
 * errors through one process-wide handler, so many methods clear their connection's error note,
 * make a request, and check the note before using the result.
 */
#include "ScreenPixels.h"

#include "ChildProcess.h"
#include "ScratchDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>

namespace orven::testing {

namespace {

std::string Convert(std::vector<std::string> args) {
    args.insert(args.begin(), "convert");
    return RunToEnd(Launch(args)).output;
}

// An X error (a region off the screen, a window gone) ends the process by
// default. Errors are noted by connection, so one thread's error never
// reaches another's read.
std::mutex g_xErrorsMutex;
// Holds each connection at most once, so several errors between two checks count as one.
std::set<Display*> g_xErrors;
// Xlib calls this while it is reading from the connection, so it must make no request on d; the
// return value is ignored by Xlib.
int NoteXError(Display* d, XErrorEvent*) {
    std::lock_guard<std::mutex> hold(g_xErrorsMutex);
    g_xErrors.insert(d);
    return 0;
}
// True when an X error came on d since the last call.
bool TakeXError(Display* d) {
    // Erasing reports and clears the note in one step: a call before a request drops an older
    // error, a call after it sees the new one. Errors arrive asynchronously, so a request that has
    // no reply needs an XSync before this check.
    std::lock_guard<std::mutex> hold(g_xErrorsMutex);
    return g_xErrors.erase(d) > 0;
}

// The shift that brings a colour mask's lowest bit to bit 0.
int MaskShift(unsigned long mask) {
    int shift = 0;
    // A mask of 0xff0000 gives 16. The test of mask itself ends the loop for a zero mask, which
    // has no bit to find and gives 0.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// ImageMagick's geometry form, size before offset: x 3, y 4, w 10, h 20 become "10x20+3+4".
std::string Crop(int x, int y, int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
           std::to_string(y);
}

}  // namespace

std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool ScreenShot(const std::string& display, const std::string& file) {
    RunToEnd(Launch({"import", "-window", "root", file}, {"DISPLAY=" + display}));
    if (!std::filesystem::exists(file)) return false;
    if (const char* keep = std::getenv("ORVEN_SCREENSHOT_DIR")) {
        // The kept copy is a by-product: its errors land in ec and are dropped, so a directory
        // that cannot be written does not turn a good screenshot into a failure.
        std::error_code ec;
        std::filesystem::create_directories(keep, ec);
        std::filesystem::copy_file(
            file, std::string(keep) + "/" + std::filesystem::path(file).filename().string(),
            std::filesystem::copy_options::overwrite_existing, ec);
    }
    return true;
}

namespace {

// A picture file's pixels as RGB rows, top down.
struct Picture {
    std::string path, bytes;  // the file, and what it held when read
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// The file's picture read through ImageMagick once (a P6 PPM of 8-bit
// samples); false when it cannot be read.
bool ReadPicture(const std::string& png, Picture& picture) {
    const std::string ppm = png + ".ppm";
    // Removed before the conversion too, so that a failed one reads as no file and not as a
    // picture left from an earlier run.
    std::filesystem::remove(ppm);
    Convert({png, "-depth", "8", "ppm:" + ppm});
    const std::string bytes = ReadFile(ppm);
    std::filesystem::remove(ppm);
    std::istringstream in(bytes);
    std::string magic;
    int max = 0;
    in >> magic >> picture.w >> picture.h >> max;
    if (!in || magic != "P6" || max != 255 || picture.w <= 0 || picture.h <= 0) return false;
    // For the header "P6\n2 3\n255\n" the last number ends at offset 10, so the samples start at
    // 11. Skipping exactly one byte matters: a sample may itself have the value of a blank.
    const size_t start = static_cast<size_t>(in.tellg()) + 1;  // one blank ends the header
    const size_t size = size_t(picture.w) * picture.h * 3;
    // A file cut short is refused here, before the copy below would run past its end.
    if (bytes.size() < start + size) return false;
    picture.rgb.assign(bytes.begin() + start, bytes.begin() + start + size);
    return true;
}

// A test reads many regions of one screenshot, and each read through
// ImageMagick starts a program: the pictures last read are kept while their
// files hold the same bytes (a test takes a shot again under one name).
std::mutex g_picturesMutex;
std::vector<Picture> g_pictures;
constexpr size_t kPicturesKept = 4;

}  // namespace

std::vector<unsigned char> RegionRgb(const std::string& png, int x, int y, int w, int h) {
    const std::string bytes = ReadFile(png);
    if (bytes.empty()) return {};
    // Held through the decoding and the copy at the end, because held points into g_pictures and
    // another thread's erase or push_back would invalidate it.
    std::lock_guard<std::mutex> hold(g_picturesMutex);
    auto held = std::find_if(g_pictures.begin(), g_pictures.end(),
                             [&](const Picture& p) { return p.path == png; });
    if (held == g_pictures.end() || held->bytes != bytes) {
        Picture read;
        read.path = png;
        read.bytes = bytes;
        // The outdated entry goes before the new decode, so a path has at most one entry and a
        // failed decode leaves none behind.
        if (held != g_pictures.end()) g_pictures.erase(held);
        if (!ReadPicture(png, read)) return {};
        // The front is the picture decoded longest ago. A hit does not move its entry, so this
        // drops by age of decoding, not by last use.
        if (g_pictures.size() == kPicturesKept) g_pictures.erase(g_pictures.begin());
        g_pictures.push_back(std::move(read));
        held = g_pictures.end() - 1;
    }
    // The part of the region on the picture, as a crop gives it.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // With x -5 and w 20 on a picture 100 wide, left is 0 and right is 15: the rows returned are
    // 15 pixels wide, not 20. A caller that goes on to index them by w must ask for a region
    // inside the picture.
    const int right = std::min(x + w, held->w), bottom = std::min(y + h, held->h);
    std::vector<unsigned char> region;
    if (w <= 0 || h <= 0 || right <= left || bottom <= top) return region;
    region.reserve(size_t(right - left) * (bottom - top) * 3);
    for (int row = top; row < bottom; ++row) {
        const auto from = held->rgb.begin() + (size_t(row) * held->w + left) * 3;
        region.insert(region.end(), from, from + size_t(right - left) * 3);
    }
    return region;
}

Rgb Pixel(const std::string& png, int x, int y) {
    const std::vector<unsigned char> p = RegionRgb(png, x, y, 1, 1);
    // A pixel off the picture or a failed read gives Rgb's default of -1 in each channel, which
    // equals no real colour.
    return p.size() == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{};
}

std::string RegionColours(const std::string& png, int x, int y, int w, int h) {
    // The "+repage" drops the offset the crop leaves on the image; the histogram goes to standard
    // output, which Convert returns.
    return Convert(
        {png, "-crop", Crop(x, y, w, h), "+repage", "-format", "%c", "histogram:info:-"});
}

bool RegionHas(const std::string& png, int x, int y, int w, int h, const std::string& hex) {
    // A plain text search, so hex must be spelled as the histogram spells it: "#ff0000" does not
    // find "#FF0000".
    return RegionColours(png, x, y, w, h).find(hex) != std::string::npos;
}

namespace {

// The sum of the channel differences: (10, 20, 30) against (0, 25, 30) gives 15. NearerTo squares
// them instead, so the two can rank the same colours differently.
int Distance(const unsigned char* p, const Rgb& c) {
    return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b);
}

// Runs of the lines (rows, or columns when `columns`) holding ink.
std::vector<InkRun> InkRuns(const std::vector<unsigned char>& rgb, int w, int h, const Rgb& ground,
                            const Rgb& ink, bool columns) {
    std::vector<InkRun> runs;
    // Rejects a buffer shorter than w x h, as a region cut at the picture's edge is, since the
    // indexing below relies on full rows.
    if (w <= 0 || h <= 0 || rgb.size() < size_t(w) * h * 3) return runs;
    // One loop serves both directions: a line is a column or a row, and across is the number of
    // pixels to look at along it.
    const int lines = columns ? w : h, across = columns ? h : w;
    for (int line = 0; line < lines; ++line) {
        bool inked = false;
        for (int i = 0; i < across && !inked; ++i) {
            const int x = columns ? line : i, y = columns ? i : line;
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            // One pixel nearer the ink is enough and ends the scan of its line. A pixel equally
            // far from both colours counts as ground.
            inked = Distance(p, ink) < Distance(p, ground);
        }
        if (!inked) continue;
        if (!runs.empty() && runs.back().first + runs.back().length == line)
            ++runs.back().length;
        else
            runs.push_back({line, 1});
    }
    return runs;
}

}  // namespace

std::vector<InkRun> InkRows(const std::vector<unsigned char>& rgb, int w, int h, const Rgb& ground,
                            const Rgb& ink) {
    return InkRuns(rgb, w, h, ground, ink, false);
}

std::vector<InkRun> InkColumns(const std::vector<unsigned char>& rgb, int w, int h,
                               const Rgb& ground, const Rgb& ink) {
    return InkRuns(rgb, w, h, ground, ink, true);
}

bool HoldsMark(const std::vector<unsigned char>& rgb) {
    // The match is exact in all three channels, and the bound i + 2 leaves an incomplete last
    // pixel unread.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (rgb[i] == kUndrawnMark.r && rgb[i + 1] == kUndrawnMark.g &&
            rgb[i + 2] == kUndrawnMark.b)
            return true;
    return false;
}

bool DrawnPicture(const std::vector<unsigned char>& pixels) {
    // Fewer than 6 bytes is less than two pixels, which cannot show two colours; an empty, failed
    // read ends here as well.
    if (pixels.size() < 6 || HoldsMark(pixels)) return false;
    // Comparing each pixel with the first is enough: if none differs from it, they all have one
    // colour.
    for (size_t i = 3; i + 2 < pixels.size(); i += 3)
        if (!std::equal(pixels.begin() + i, pixels.begin() + i + 3, pixels.begin())) return true;
    return false;
}

ScreenReader::ScreenReader(const std::string& display) {
    // The handler belongs to the process, not to this connection, and stays after the reader is
    // gone. A failed open leaves display_ null, which each method tests before it uses the
    // connection.
    XSetErrorHandler(NoteXError);
    display_ = XOpenDisplay(display.c_str());
}

ScreenReader::~ScreenReader() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::vector<unsigned char> ScreenReader::Region(int x, int y, int w, int h) {
    auto* d = static_cast<Display*>(display_);
    if (!d || w <= 0 || h <= 0) return {};
    // Drops a note left by an earlier request, which would otherwise make this read look failed.
    TakeXError(d);
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    XSync(d, False);
    std::vector<unsigned char> rgb;
    if (!TakeXError(d) && image) {
        // The masks tell where the server's pixel format keeps each channel. Values are shifted
        // down but not scaled, so they span 0 to 255 only where a channel has 8 bits.
        const int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask),
                  bs = MaskShift(image->blue_mask);
        rgb.reserve(size_t(w) * h * 3);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const unsigned long p = XGetPixel(image, col, row);
                rgb.push_back(static_cast<unsigned char>((p & image->red_mask) >> rs));
                rgb.push_back(static_cast<unsigned char>((p & image->green_mask) >> gs));
                rgb.push_back(static_cast<unsigned char>((p & image->blue_mask) >> bs));
            }
    }
    if (image) XDestroyImage(image);
    return rgb;
}

int ScreenReader::AskToClose(const std::string& title) {
    auto* d = static_cast<Display*>(display_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    int asked = 0;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        TakeXError(d);
        // The window may vanish between the query and this call, so the name counts only when no
        // error came with it.
        const bool named = XFetchName(d, children[i], &name) && !TakeXError(d) && name;
        const bool match = named && title == name;
        if (name) XFree(name);
        if (match && PressCloseBox(children[i])) ++asked;
    }
    if (children) XFree(children);
    return asked;
}

std::vector<ScreenReader::Window> ScreenReader::ShownWindows() {
    auto* d = static_cast<Display*>(display_);
    std::vector<Window> shown;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return shown;
    // Without a window manager the top-level windows are the root's
    // children; one gone since the query is left out.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        TakeXError(d);
        // The attributes are read only when the call succeeded; on failure a is uninitialised.
        const bool got = XGetWindowAttributes(d, children[i], &a) && !TakeXError(d);
        // InputOnly windows take events but have no pixels, so they are left out.
        if (got && a.map_state == IsViewable && a.c_class == InputOutput)
            shown.push_back({children[i], a.x, a.y, a.width, a.height});
    }
    if (children) XFree(children);
    return shown;
}

std::vector<unsigned char> ScreenReader::OwnPixels(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return {};
    XWindowAttributes a;
    TakeXError(d);
    if (!XGetWindowAttributes(d, window, &a) || TakeXError(d) || a.map_state != IsViewable)
        return {};
    // The part on the screen, in the window's own coordinates.
    const int left = std::max(0, -a.x), top = std::max(0, -a.y);
    const int right = std::min(a.width, DisplayWidth(d, DefaultScreen(d)) - a.x);
    const int bottom = std::min(a.height, DisplayHeight(d, DefaultScreen(d)) - a.y);
    if (right <= left || bottom <= top) return {};
    // Half-open in both directions, in the parent window's coordinates; a subwindow's border on
    // both sides counts as part of it.
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<Box> subwindows;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes c;
            if (XGetWindowAttributes(d, children[i], &c) && !TakeXError(d) &&
                c.map_state == IsViewable)
                subwindows.push_back({c.x, c.y, c.x + c.width + 2 * c.border_width,
                                      c.y + c.height + 2 * c.border_width});
        }
        if (children) XFree(children);
    }
    const int w = right - left;
    // The screen position is the window's own plus the cut at its left and top, so rgb's first
    // pixel is (left, top) of the window; the index below subtracts both again.
    const std::vector<unsigned char> rgb = Region(a.x + left, a.y + top, w, bottom - top);
    if (rgb.empty()) return {};
    // Pixels under subwindows are skipped, not blanked, so the result is a plain list of pixels
    // and no longer a rectangle: it suits DrawnPicture and HoldsMark, but not InkRows.
    std::vector<unsigned char> own;
    own.reserve(rgb.size());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool under = std::any_of(subwindows.begin(), subwindows.end(), [&](const Box& b) {
                return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
            });
            if (under) continue;
            const unsigned char* p = &rgb[(size_t(y - top) * w + (x - left)) * 3];
            own.insert(own.end(), p, p + 3);
        }
    return own;
}

bool ScreenReader::MarkUndrawn(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return false;
    XWindowAttributes a;
    TakeXError(d);
    if (!XGetWindowAttributes(d, window, &a) || TakeXError(d)) return false;
    const Visual* v = a.visual;
    const auto channel = [](int value, unsigned long mask) {
        // Puts a channel value where the visual keeps it, the reverse of the shift in Region. With
        // masks 0xff0000, 0xff00 and 0xff, the mark (1, 254, 127) becomes the pixel 0x01fe7f.
        return (static_cast<unsigned long>(value) << MaskShift(mask)) & mask;
    };
    // The GC clips by children: subwindows keep their pixels.
    GC gc = XCreateGC(d, window, 0, nullptr);
    XSetForeground(d, gc,
                   channel(kUndrawnMark.r, v->red_mask) | channel(kUndrawnMark.g, v->green_mask) |
                       channel(kUndrawnMark.b, v->blue_mask));
    XFillRectangle(d, window, gc, 0, 0, static_cast<unsigned>(a.width),
                   static_cast<unsigned>(a.height));
    XFreeGC(d, gc);
    // Sent after the fill on the same connection, so the server handles the fill first and the
    // program's answer lands over the mark. The zeroed fields mean an area starting at (0, 0) with
    // no further Expose to follow.
    XEvent e{};
    e.xexpose.type = Expose;
    e.xexpose.window = window;
    e.xexpose.width = a.width;
    e.xexpose.height = a.height;
    const Status sent = XSendEvent(d, window, False, ExposureMask, &e);
    // Neither the fill nor the event has a reply, so errors about a window that has gone are known
    // only after this round trip.
    XSync(d, False);
    return sent != 0 && !TakeXError(d);
}

bool ScreenReader::PaintMark(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return false;
    XWindowAttributes a;
    TakeXError(d);
    // A window that is not viewable would take the fill without showing it, so it is refused.
    if (!XGetWindowAttributes(d, window, &a) || TakeXError(d) || a.map_state != IsViewable)
        return false;
    const Visual* v = a.visual;
    const auto channel = [](int value, unsigned long mask) {
        return (static_cast<unsigned long>(value) << MaskShift(mask)) & mask;
    };
    GC gc = XCreateGC(d, window, 0, nullptr);
    XSetForeground(d, gc,
                   channel(kUndrawnMark.r, v->red_mask) | channel(kUndrawnMark.g, v->green_mask) |
                       channel(kUndrawnMark.b, v->blue_mask));
    XFillRectangle(d, window, gc, 0, 0, static_cast<unsigned>(a.width),
                   static_cast<unsigned>(a.height));
    XFreeGC(d, gc);
    // Once this returns the server has handled the fill, so a draw the caller asks for next cannot
    // be overtaken by it.
    XSync(d, False);
    return !TakeXError(d);
}

std::vector<unsigned char> ScreenReader::WindowPixels(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return {};
    XWindowAttributes a;
    TakeXError(d);
    if (!XGetWindowAttributes(d, window, &a) || TakeXError(d) || a.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent; translating (0, 0) to the root gives
    // the place on the screen for a subwindow too.
    if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) ||
        TakeXError(d))
        return {};
    // A window partly off the screen gives nothing, so a result has a.width x a.height pixels and
    // can be indexed by the window's size.
    if (x < 0 || y < 0 || x + a.width > DisplayWidth(d, DefaultScreen(d)) ||
        y + a.height > DisplayHeight(d, DefaultScreen(d)))
        return {};
    return Region(x, y, a.width, a.height);
}

bool DrawShown(ScreenReader& screen, unsigned long window, void* programDisplay,
               const std::function<void()>& ask, const std::function<bool()>& drew, int ms) {
    // A draw before the window shows lands nowhere; once it shows, no turn
    // of the loop runs until the mark is on, so the draw asked comes after.
    if (screen.WindowPixels(window).empty() && !WaitFor(
                                                   [&] {
                                                       // Called to run the program's loop so that the
                                                       // window can show; its answer does not matter yet.
                                                       drew();
                                                       return !screen.WindowPixels(window).empty();
                                                   },
                                                   ms, 5))
        return false;
    // Empties the program's queue of requests first: an older picture still under way could
    // otherwise cover the mark and pass for the draw asked for.
    XSync(static_cast<Display*>(programDisplay), False);
    if (!screen.PaintMark(window)) return false;
    ask();
    // The order matters: drew turns the loop each time, and the pixels are read only once it
    // reports a draw.
    return WaitFor([&] { return drew() && DrawnPicture(screen.WindowPixels(window)); }, ms, 5);
}

bool ScreenReader::PressCloseBox(unsigned long window) {
    auto* d = static_cast<Display*>(display_);
    if (!d) return false;
    TakeXError(d);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 makes the data an array of longs; the first names the protocol meant and the
    // second carries the time.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events it has selected.
    const Status sent = XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
    return sent != 0 && !TakeXError(d);
}

bool ScreenReader::PointerHeld() {
    auto* d = static_cast<Display*>(display_);
    if (!d) return false;
    // The grab serves as a question: the server answers AlreadyGrabbed only while another client
    // has the pointer. Any other refusal counts as not held.
    const int got = XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync,
                                 None, None, CurrentTime);
    if (got == GrabSuccess) XUngrabPointer(d, CurrentTime);
    // Sends the release now; left in Xlib's buffer, it would keep the pointer from other programs.
    XSync(d, False);
    return got == AlreadyGrabbed;
}

MappedWindows::MappedWindows(const std::string& display) {
    XSetErrorHandler(NoteXError);
    auto* d = XOpenDisplay(display.c_str());
    if (!d) return;
    // Without a window manager the top-level windows are the root's
    // children.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    // The server has the event selection before the constructor returns, so a window mapped after
    // that is counted. The thread starts last, when display_ is set.
    XSync(d, False);
    display_ = d;
    watcher_ = std::thread([this] { Watch(); });
}

MappedWindows::~MappedWindows() {
    if (!display_) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    // The watcher uses the connection until it sees stop_, so it must have ended before the
    // connection is closed.
    watcher_.join();
    XCloseDisplay(static_cast<Display*>(display_));
}

int MappedWindows::Count(const std::string& title) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!display_) return -1;
    // Takes a numbered ticket. Watch may answer several at once: with tickets 4 and 5 open it sets
    // answered_ to 5, which releases both callers.
    const long ask = ++asked_;
    if (!caughtUp_.wait_for(hold, std::chrono::seconds(10), [&] { return answered_ >= ask; }))
        return -1;
    const auto it = counts_.find(title);
    return it == counts_.end() ? 0 : it->second;
}

void MappedWindows::Watch() {
    auto* d = static_cast<Display*>(display_);
    // The title is read when the map is seen: a box is gone once answered.
    auto take = [&] {
        // XNextEvent would block on an empty queue and keep the thread from seeing stop_ or a new
        // question.
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            // Windows with override_redirect set, as menus and tooltips commonly are, do not count
            // as top-level windows here.
            if (e.type != MapNotify || e.xmap.override_redirect) continue;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* name = nullptr;
            TakeXError(d);
            const int got =
                XGetWindowProperty(d, e.xmap.window, XA_WM_NAME, 0, 1024, False, AnyPropertyType,
                                   &type, &format, &count, &after, &name);
            if (!TakeXError(d) && got == Success && name && format == 8) {
                std::lock_guard<std::mutex> hold(mutex_);
                ++counts_[std::string(reinterpret_cast<char*>(name), count)];
            }
            if (name) XFree(name);
        }
    };
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    for (;;) {
        long ask;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (stop_) return;
            // Taken before the round trip, so a question asked during it is left for the next turn
            // and not answered with counts that may be too old.
            ask = asked_;
        }
        take();
        // Read without the lock because only this thread writes answered_.
        if (ask > answered_) {
            // Whatever the server did before the question has reached us
            // once a round trip returns.
            XSync(d, False);
            take();
            std::lock_guard<std::mutex> hold(mutex_);
            answered_ = ask;
            caughtUp_.notify_all();
        } else {
            // Wakes on traffic from the server, or after 20 ms to look for a question or a stop,
            // neither of which makes the connection readable.
            poll(&p, 1, 20);
        }
    }
}

int InkHeight(const std::vector<unsigned char>& rgb, int w,
              const std::function<bool(const unsigned char*)>& is) {
    // Guards the division below, which derives the number of rows from the buffer's size.
    if (w <= 0) return 0;
    const int rows = static_cast<int>(rgb.size() / (size_t(w) * 3));
    int top = -1, bottom = -1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x)
            if (is(&rgb[(size_t(y) * w + x) * 3])) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    // Rows without ink in between count too: ink in rows 3 and 9 alone gives 9 - 3 + 1 = 7.
    return top < 0 ? 0 : bottom - top + 1;
}

bool NearerTo(const unsigned char* p, const Rgb& ink, const Rgb& ground) {
    auto distance = [p](const Rgb& c) {
        const int dr = p[0] - c.r, dg = p[1] - c.g, db = p[2] - c.b;
        return dr * dr + dg * dg + db * db;
    };
    // Squared distances are enough to compare, so no root is taken; a tie counts as ground.
    return distance(ink) < distance(ground);
}

double Luminance(const unsigned char* p) {
    auto linear = [](unsigned char c) {
        const double v = c / 255.0;
        // The sRGB curve is a straight line near black and a power above it: a sample of 10
        // (0.0392) takes the line, 11 the power.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

double ContrastRatio(double a, double b) {
    // The larger value goes on top, so the order of the arguments does not matter. White on black
    // gives 1.05 / 0.05 = 21; equal luminances give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace orven::testing
