#include "ConsoleRunKit.h"

#include "AviTestKit.h"
#include "FindProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace consoletest {

using namespace std::chrono_literals;
using orven::testing::Launch;
using orven::testing::RunToEnd;

bool WaitForS(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return orven::testing::WaitFor(done, static_cast<int>(limit.count()), 50);
}

int ShownFrameNumber(const std::string& png, int x, int y, int w, int h, int videoW, int videoH,
                     int scale) {
    std::vector<unsigned char> rgb = RegionRgb(png, x, y, w, h);
    if (rgb.size() != size_t(w) * h * 3) return -1;
    const double z = std::min(double(w) / videoW, double(h) / videoH);
    const double left = (w - videoW * z) / 2;
    const double top = h - (h - videoH * z) / 2 - videoH * z;
    return avitest::BlockNumberBy(
        [&](int vx, int vy) {
            int sx = static_cast<int>(left + (vx + 1.0) * z);
            int sy = static_cast<int>(top + (vy + 1.0) * z);
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
            const unsigned char* p = &rgb[(size_t(sy) * w + sx) * 3];
            return (p[0] + p[1] + p[2]) / 3 > 128;
        },
        videoW, videoH, scale);
}

ConsoleRun::ConsoleRun(const char* address, int w, int h)
    : lock(address),
      host(address, {}, std::string(ORVEN_SAMPLE_DIR) + "/SkyraneModel.def"),
      run(w, h, ORVEN_BIN_DIR, {}),
      sx_(w / 1280.0f),
      sy_(h / 1024.0f),
      address_(address) {
    run.env.push_back("ORVEN_SPEECH_LOG=" + run.work.file("speech.log"));
}

void ConsoleRun::Start(int row) {
    ASSERT_TRUE(host.ok()) << host.error();
    std::filesystem::copy(ORVEN_SAMPLE_DIR, run.work.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(run.work.writeAddress(address_));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 120)) << run.Output();
    for (const char* relay : {"Noxel", "Pilvar"}) {
        pid_t pid = FindProcess(relay, run.work.path());
        ASSERT_GT(pid, 0) << relay;
        run.work.write(std::string(relay) + ".pid", std::to_string(pid));
    }
    ASSERT_TRUE(run.FindWindow("", main));
    ClickMain(30, row + 10);
    ASSERT_TRUE(run.WaitForOutput("SERVER IP ADDRESS = " + address_, 30)) << run.Output();
    // The attach waits for the server's ready flag, then reads the files.
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(run.Output().find("UNABLE TO CONNECT"), std::string::npos) << run.Output();
}

void ConsoleRun::PressDisplay(int row) { ClickMain(187, row + 10); }

bool ConsoleRun::WaitWindow(const std::string& title, WindowGeometry& g,
                            std::chrono::seconds limit) {
    return WaitForS([&] { return run.FindWindow(title, g); }, limit);
}

void ConsoleRun::Mouse(int x, int y, const std::vector<std::string>& then) {
    std::vector<std::string> args = {"mousemove", std::to_string(x), std::to_string(y)};
    args.insert(args.end(), then.begin(), then.end());
    Xdo(args);
}

void ConsoleRun::Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), "key");
    Xdo(keys);
}

void ConsoleRun::Xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    RunToEnd(Launch(args, {"DISPLAY=" + run.x.display()}));
}

std::string ConsoleRun::Shot(const std::string& name) {
    run.Screenshot(name);
    return run.work.file(name + ".png");
}

}  // namespace consoletest
