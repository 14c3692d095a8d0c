/*
 * Drives a running console program from the outside: input goes in through xdotool, and what comes
 * back is read from the program's output, its speech log, the X server's window list and
 * screenshots taken apart with ImageMagick's convert. The constructor only prepares the run; Start
 * launches the program, finds the main window and makes the first Model Connect. Start must come
 * before the clicks on the main window and before Quit, because they reckon from the place it
 * stores in main_. Points are given in design pixels of a 1280 x 1024 screen and scaled by sx_ and
 * sy_.
 */
#include "ConsoleRun.h"

#include "FindProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using orven::testing::Launch;
using orven::testing::ReadFile;
using orven::testing::RunToEnd;

namespace {

const std::string kSample = ORVEN_SAMPLE_DIR;

// Hands back whatever convert wrote, without its exit status, so callers judge success from the
// shape of the text or the number of bytes.
std::string Convert(std::vector<std::string> args) {
    args.insert(args.begin(), "convert");
    return RunToEnd(Launch(args)).output;
}

// ImageMagick wants the size before the offset: Crop(10, 20, 30, 40) gives "30x40+10+20".
std::string Crop(int x, int y, int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
           std::to_string(y);
}

// Indexed by MainRow, so the entries must keep the enum's order. The clicks add 10 to land inside
// the button: kTorq1 is pressed at 535.
constexpr int kRowY[8] = {525, 555, 585, 616, 646, 677, 707, 738};

}  // namespace

bool WaitForS(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return orven::testing::WaitFor(done, static_cast<int>(limit.count()), 50);
}

std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Asks convert for the three channels in one format string. An fx channel runs from 0 to 1, so it
// is scaled and rounded to the nearest level: 0.5 becomes int(127.5 + 0.5) = 128.
Rgb Pixel(const std::string& png, int x, int y) {
    std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    std::string f;
    for (const char* c : {"r", "g", "b"})
        f += std::string(f.empty() ? "" : " ") + "%[fx:int(255*" + at + "." + c + "+0.5)]";
    std::istringstream in(Convert({png, "-format", f, "info:"}));
    // With no output at all the fields keep their -1, which no real pixel equals.
    Rgb c;
    in >> c.r >> c.g >> c.b;
    return c;
}

// A plain text search in the histogram, so the hex digits must be in capitals, as ImageMagick
// writes them.
bool RegionHas(const std::string& png, int x, int y, int w, int h, const std::string& hex) {
    return RegionColours(png, x, y, w, h).find(hex) != std::string::npos;
}

std::string RegionColours(const std::string& png, int x, int y, int w, int h) {
    return Convert(
        {png, "-crop", Crop(x, y, w, h), "+repage", "-format", "%c", "histogram:info:-"});
}

std::string GreyRegion(const std::string& png, int x, int y, int w, int h) {
    std::string grey = Convert({png, "-crop", Crop(x, y, w, h), "+repage", "-colorspace", "gray",
                                "-depth", "8", "gray:-"});
    // One byte is due for each pixel, so 10 x 4 must give 40. Any other length, from an error or a
    // crop cut off at the picture's edge, is turned into the empty string.
    return grey.size() == static_cast<size_t>(w) * h ? grey : std::string();
}

// Linux lists a process's threads as entries of its task directory. For a process that is gone ec
// is set and the count stays 0.
int Threads(pid_t pid) {
    std::error_code ec;
    int n = 0;
    for (auto it =
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

// Members are built in the order the class declares them: the address lock is held before the
// model host starts, and is let go last, after the program and the host. A 1024 x 768 screen gives
// the scales 0.8 and 0.75.
ConsoleRun::ConsoleRun(const char* address, int w, int h, std::vector<std::string> env)
    : lock_(address),
      host_(address, {}, kSample + "/SkyraneModel.def"),
      run_(w, h, ORVEN_BIN_DIR, std::move(env)),
      sx_(w / 1280.0f),
      sy_(h / 1024.0f),
      address_(address) {
    speechLog_ = run_.work.file("speech.log");
    // Must be in the environment before Start launches the program, which gets its variables only
    // then.
    run_.env.push_back("ORVEN_SPEECH_LOG=" + speechLog_);
}

// A failed ASSERT leaves this function only, not the test, so a test that needs the program must
// check for a fatal failure after the call.
void ConsoleRun::Start(MainRow row) {
    ASSERT_TRUE(host_.ok()) << host_.error();
    std::filesystem::copy(kSample, run_.work.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // Written after the copy, which overwrites files of the same name.
    ASSERT_TRUE(run_.work.writeAddress(address_));
    ASSERT_TRUE(run_.Start());
    ASSERT_TRUE(run_.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 120)) << run_.Output();
    // The relays are looked up by name and working directory, and their ids are left in .pid files
    // in that directory.
    pid_t noxel = FindProcess("Noxel", run_.work.path());
    pid_t pilvar = FindProcess("Pilvar", run_.work.path());
    ASSERT_GT(noxel, 0);
    ASSERT_GT(pilvar, 0);
    run_.work.write("Noxel.pid", std::to_string(noxel));
    run_.work.write("Pilvar.pid", std::to_string(pilvar));
    ASSERT_TRUE(run_.FindWindow("", main_));
    ModelConnect(row);
    ASSERT_TRUE(run_.WaitForOutput("SERVER IP ADDRESS = " + address_, 30)) << run_.Output();
    // The attach waits for the server's ready flag, then reads the files.
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(run_.Output().find("UNABLE TO CONNECT"), std::string::npos) << run_.Output();
}

// Cuts the fraction off, as the program's own window sizes are expected to: at 1024 wide, X(187)
// is 149.6 and so 149.
int ConsoleRun::X(int design) const { return static_cast<int>(sx_ * design); }
int ConsoleRun::Y(int design) const { return static_cast<int>(sy_ * design); }

void ConsoleRun::ClickMain(int x, int y) { run_.Click(main_.x + X(x), main_.y + Y(y)); }
void ConsoleRun::ModelConnect(MainRow row) { ClickMain(30, kRowY[row] + 10); }
void ConsoleRun::Display(MainRow row) { ClickMain(187, kRowY[row] + 10); }

bool ConsoleRun::Open(MainRow row, const std::string& title, WindowGeometry& g) {
    ModelConnect(row);
    std::this_thread::sleep_for(300ms);
    Display(row);
    return WaitForS([&] { return run_.FindWindow(title, g); }, 20s);
}

void ConsoleRun::Click(const WindowGeometry& g, int x, int y, int button) {
    Xdo({"mousemove", std::to_string(g.x + X(x)), std::to_string(g.y + Y(y)), "click",
         std::to_string(button)});
}

void ConsoleRun::Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), "key");
    Xdo(keys);
}

// Waits for xdotool to end, so actions sent one after another reach the X server in that order.
void ConsoleRun::Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    RunToEnd(Launch(args, {"DISPLAY=" + run_.x.display()}));
}

void ConsoleRun::KeyAt(const WindowGeometry& g, int x, int y, const std::string& key) {
    run_.Key(g.x + X(x), g.y + Y(y), key);
}

void ConsoleRun::Focus(const WindowGeometry& g) {
    // Without a window manager nothing moves the keyboard focus when the
    // pointer enters a window: a click on the console's Model Names list
    // (below its names) gives the console the keyboard.
    Click(g, 100, 470);
    std::this_thread::sleep_for(200ms);
}

// The title is matched with its quotes, so a longer title that merely contains it does not count.
int ConsoleRun::CountWindows(const std::string& title) const {
    std::istringstream in(
        RunToEnd(Launch({"xwininfo", "-root", "-children"}, {"DISPLAY=" + run_.x.display()}))
            .output);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find("\"" + title + "\"") != std::string::npos;
    return n;
}

std::string ConsoleRun::Shot(const std::string& name) {
    run_.Screenshot(name);
    return run_.work.file(name + ".png");
}

// `seen` must not be null. After a timeout it holds the last colour read, for the caller's
// message. Each look overwrites the same "probe" screenshot.
bool ConsoleRun::WaitPixel(const WindowGeometry& g, int x, int y, const Rgb& want,
                           std::chrono::seconds limit, Rgb* seen) {
    return WaitForS(
        [&] {
            *seen = Pixel(Shot("probe"), g.x + X(x), g.y + Y(y));
            return *seen == want;
        },
        limit);
}

std::string ConsoleRun::Speech() const { return ReadFile(speechLog_); }

// Counts lines equal to the whole text, not lines that contain it.
int ConsoleRun::SpeechLines(const std::string& line) const {
    std::istringstream in(Speech());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

// The pointer goes 20 pixels below the middle of the main window's top edge, so that this window
// takes the Escape.
int ConsoleRun::Quit() {
    run_.Key(main_.x + main_.w / 2, main_.y + 20, "Escape");
    return run_.WaitExit(30);
}
