// A TORQ console whose labelling file has grown to 20 MB, in the real
// program with the real relays against the emulated model host: the pane
// reads only the first part of the file (with a status line for each cap it
// meets) once, however often it draws, and the console answers its close
// box at once, as any other does.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr const char* kLabels = "Data/TORQ/TorqModelLabelingData.dat";
constexpr const char* kTitle = "TORQ 1 Subsystem";
// The close box is taken between two draws, as a key is (measured 0.15-0.3 s
// from Escape to the window's end, 2 s under the sanitizers; a draw that
// read the whole file took 5.5 s).
constexpr auto kCloseLimit = kSlowBuild ? 8000ms : 1500ms;

// The opens of one file by any process, as the kernel reports them.
class FileOpens {
  public:
    explicit FileOpens(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The closes too: the kernel merges alike events in a row that are
        // not read yet, and an open and a close in turn are not alike.
        if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileOpens() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // The opens so far.
    int Count() {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
                if (e->mask & IN_OPEN) ++count_;
                i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return count_;
    }

  private:
    int fd_;
    int count_ = 0;
};

TEST(LabelFileCap, TwentyMegabyteLabellingFileKeepsTheConsoleAnswering) {
    ConsoleRun r("127.0.5.1", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    // The system's labels first, then label lines off the pane up to 20 MB.
    std::string text = ReadFile(r.run.work.file(kLabels));
    ASSERT_FALSE(text.empty());
    const std::string filler = "L \"FILLER\" -200 -200 \n";
    text.reserve(20u << 20);
    while (text.size() < (20u << 20)) text += filler;
    ASSERT_TRUE(r.run.work.write(kLabels, text));
    FileOpens opens(r.run.work.file(kLabels));
    ASSERT_TRUE(opens.ok());

    WindowGeometry g;
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    const std::string path(kLabels);
    EXPECT_TRUE(r.run.WaitForOutput(" Labelling file " + path + " is over 256 KB", 60))
        << r.run.Output();
    EXPECT_TRUE(r.run.WaitForOutput(" Labelling file " + path + " holds more than 1000 labels", 60))
        << r.run.Output();
    // The console draws its first pictures, the labels in each of them.
    ASSERT_TRUE(r.WaitDrawn(g, 60s));
    const auto pressed = std::chrono::steady_clock::now();
    EXPECT_TRUE(r.run.CloseBox(g));
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kTitle) == 0; }, 30s));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - pressed);
    EXPECT_LT(took, kCloseLimit) << "closed " << took.count() << " ms after its close box";
    // One read per window: the file was opened once, and the lines came once.
    EXPECT_EQ(opens.Count(), 1);
    const std::string out = r.run.Output();
    EXPECT_EQ(out.find(" is over 256 KB"), out.rfind(" is over 256 KB")) << out;
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

}  // namespace

}  // namespace orven::testing
