// Screenshots of a test's X server and what their pixels hold, through
// ImageMagick: one pixel, the colours of a region, a region's RGB rows; and
// regions read from the X server directly.
#pragma once

#include <ostream>
#include <string>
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
// The region as top-down RGB rows (w x 3 bytes each); empty on failure.
std::vector<unsigned char> RegionRgb(const std::string& png, int x, int y, int w, int h);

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

  private:
    void* display_ = nullptr;  // the X connection
};

}  // namespace orven::testing
