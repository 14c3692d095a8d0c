/*
 * Turns a screen capture of the list into text rows and polls until they settle. ShownRows takes
 * one reading; StillRows repeats it until two successive readings agree, and StillStatusRows and
 * ScrollDrawn build on that. An empty reading stands for a failed capture as well as a blank list,
 * so it never counts as still.
 */
#include "StatusRows.h"

#include "ChildProcess.h"

#include <algorithm>
#include <map>

namespace orven::testing {

std::vector<Row> ShownRows(ScreenReader& screen, const WindowGeometry& list) {
    const int w = list.w - 2 * kStatusListFrame - kStatusListScrollBar,
              h = list.h - 2 * kStatusListFrame;
    const std::vector<unsigned char> rgb =
        screen.Region(list.x + kStatusListFrame, list.y + kStatusListFrame, w, h);
    // A capture of another size would make the indexing below run past its end.
    if (rgb.size() != static_cast<size_t>(w) * h * 3) return {};
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    };
    std::map<int, int> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ++counts[at(x, y)];
    // On a tie the lowest colour value wins, as the map is ordered by colour.
    const int ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::vector<Row> rows;
    bool inRow = false;
    for (int y = 0; y < h; ++y) {
        int right = -1;
        for (int x = 0; x < w; ++x)
            if (at(x, y) != ground) right = x;
        if (right < 0) {
            inRow = false;
            continue;
        }
        // Text on pixel rows 4 to 6 reaching x 20, 35 and 28 becomes {4, 6, 35}; a ground-only
        // pixel row ends it. Coordinates count from inside the frame.
        if (!inRow) rows.push_back({y, y, right});
        inRow = true;
        rows.back().bottom = y;
        rows.back().right = std::max(rows.back().right, right);
    }
    return rows;
}

std::ostream& operator<<(std::ostream& o, const std::vector<Row>& rows) {
    for (const Row& r : rows) o << " [" << r.top << "-" << r.bottom << " to " << r.right << "]";
    return o;
}

bool SameRows(const std::vector<Row>& a, const std::vector<Row>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Row& p, const Row& q) {
        return p.top == q.top && p.bottom == q.bottom && p.right == q.right;
    });
}

bool StillRows(ScreenReader& screen, const WindowGeometry& list, std::vector<Row>& rows) {
    std::vector<Row> first = ShownRows(screen, list);
    bool still = false;
    WaitFor(
        [&] {
            rows = ShownRows(screen, list);
            still = !rows.empty() && SameRows(rows, first);
            // The newest reading becomes the one to match, so a list still drawing is compared
            // with its latest state.
            if (!still) first = rows;
            return still;
        },
        10000, 200);
    return still;
}

bool StillStatusRows(const OrvenRun& run, ScreenReader& screen, WindowGeometry& list,
                     std::vector<Row>& rows) {
    // The order matters: FindWindow fills `list` before StillRows reads it.
    return screen.ok() && run.FindWindow(kStatusTitle, list) && StillRows(screen, list, rows);
}

bool ScrollDrawn(const OrvenRun& run, ScreenReader& screen, const WindowGeometry& list,
                 const std::vector<Row>& before, int notches) {
    run.Wheel(list.x + list.w / 2, list.y + list.h / 2, notches);
    std::vector<Row> now;
    // Stillness alone is not enough, since a list that has yet to react to the wheel is still too.
    // A scroll that changes no row, as at the list's end, gives false.
    return WaitFor([&] { return StillRows(screen, list, now) && !SameRows(now, before); }, 20000,
                   100);
}

}  // namespace orven::testing
