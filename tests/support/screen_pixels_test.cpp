// Regions of a picture file as the screen tests read them: cut to the
// picture, and read again once the file under the same name changes.
#include "ChildProcess.h"
#include "ScratchDir.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orven::testing {

namespace {

constexpr int kW = 5, kH = 4;

// The colour of a picture's pixel: its place, and which picture it is.
Rgb At(int x, int y, int picture) { return {x * 40, y * 60, picture}; }

// A kW x kH PNG of At's colours, written through a PPM.
bool WritePicture(const ScratchDir& dir, const std::string& png, int picture) {
    std::string ppm = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb c = At(x, y, picture);
            ppm += {char(c.r), char(c.g), char(c.b)};
        }
    if (!dir.write("picture.ppm", ppm)) return false;
    return RunToEnd(Launch({"convert", dir.file("picture.ppm"), png})).status == 0;
}

std::vector<unsigned char> Expected(int x, int y, int w, int h, int picture) {
    std::vector<unsigned char> rgb;
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) {
            const Rgb c = At(cx, cy, picture);
            rgb.insert(rgb.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b});
        }
    return rgb;
}

TEST(RegionRgb, GivesThePartOnThePictureOfTheFileAsItIsNow) {
    const ScratchDir dir("screen-pixels");
    ASSERT_TRUE(dir.ok());
    const std::string png = dir.file("shot.png");
    struct Region {
        const char* what;
        int x, y, w, h;
        int ex, ey, ew, eh;  // the part on the picture; ew 0: none
    };
    const Region regions[] = {
        {"inside", 1, 1, 3, 2, 1, 1, 3, 2},
        {"the whole picture", 0, 0, kW, kH, 0, 0, kW, kH},
        {"over the right and bottom edges", 3, 2, 4, 4, 3, 2, 2, 2},
        {"over the left and top edges", -2, -1, 3, 3, 0, 0, 1, 2},
        {"off the picture", kW, 0, 2, 2, 0, 0, 0, 0},
        {"empty", 1, 1, 0, 2, 0, 0, 0, 0},
    };
    // The second picture under the same name: nothing of the first is read.
    for (int picture : {1, 2}) {
        ASSERT_TRUE(WritePicture(dir, png, picture));
        for (const Region& r : regions)
            EXPECT_EQ(
                RegionRgb(png, r.x, r.y, r.w, r.h),
                r.ew ? Expected(r.ex, r.ey, r.ew, r.eh, picture) : std::vector<unsigned char>{})
                << "picture " << picture << ", a region " << r.what;
        EXPECT_EQ(Pixel(png, kW - 1, kH - 1), At(kW - 1, kH - 1, picture));
        EXPECT_EQ(Pixel(png, kW, 0), Rgb{}) << "off the picture";
    }
    EXPECT_TRUE(RegionRgb(dir.file("none.png"), 0, 0, 1, 1).empty()) << "no file";
}

}  // namespace

}  // namespace orven::testing
