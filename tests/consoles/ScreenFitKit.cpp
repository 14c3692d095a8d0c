// The readings of a shot that the screen-fit pieces share.
#include "ScreenFitKit.h"

namespace orven::testing::consoles::screen_fit {

std::ostream& operator<<(std::ostream& o, const Ink& i) {
    // An Ink with no pixels prints its starting bounds, x 1048576..-1, not a special word.
    return o << "ink x " << i.left << ".." << i.right << " y " << i.top << ".." << i.bottom;
}

Ink InkOf(const std::vector<unsigned char>& rgb, int w, int h,
          const std::function<bool(const unsigned char*)>& is) {
    Ink ink;
    // A buffer of any other size gives the empty Ink, so the indexing below stays inside it.
    if (rgb.size() != size_t(w) * h * 3) return ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is(&rgb[(size_t(y) * w + x) * 3])) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

int InkRuns(const std::vector<unsigned char>& rgb, int w, int h,
            const std::function<bool(const unsigned char*)>& is) {
    if (rgb.size() != size_t(w) * h * 3) return 0;
    int runs = 0;
    bool inked = false;
    for (int x = 0; x < w; ++x) {
        bool any = false;
        // The scan of a column stops at its first passing pixel.
        for (int y = 0; y < h && !any; ++y) any = is(&rgb[(size_t(y) * w + x) * 3]);
        // Only a blank-to-inked step counts: columns inked, inked, blank, inked make 2 runs.
        runs += any && !inked;
        inked = any;
    }
    return runs;
}

// The brightest channel decides: (99, 99, 99) passes, (0, 150, 0) does not.
bool IsLabelInk(const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 100; }

}  // namespace orven::testing::consoles::screen_fit
