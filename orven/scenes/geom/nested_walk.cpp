#include "nested_walk.h"

namespace orven::scenes::geom {

std::vector<std::vector<std::array<int, 2>>> NestedLWalk(int n) {
    std::vector<std::vector<std::array<int, 2>>> strips;
    // First strip: band 0, then column n-1 upward.
    std::vector<std::array<int, 2>> s = {{0, 1}};
    for (int i = 0; i < n; ++i) s.insert(s.end(), {{i, 0}, {i, 1}});
    s.insert(s.end(), {{n, 0}, {n - 1, 1}, {n, 1}});
    for (int j = 2; j < n; ++j) s.insert(s.end(), {{n - 1, j}, {n, j}});
    s.insert(s.end(), {{n - 1, n}, {n, n - 1}, {n, n}});
    strips.push_back(s);
    // Second strip: column 0 upward, then band n-1.
    s.clear();
    for (int j = 1; j < n; ++j) s.insert(s.end(), {{0, j}, {1, j}});
    s.insert(s.end(), {{0, n}, {1, n - 1}, {1, n}});
    for (int i = 2; i < n - 1; ++i) s.insert(s.end(), {{i, n - 1}, {i, n}});
    s.insert(s.end(), {{n - 1, n - 1}, {n - 2, n}, {n - 1, n}});
    strips.push_back(s);
    // Column c, then band n-1-c, each one step further in.
    for (int c = 1; c <= n - 3; ++c) {
        s.clear();
        for (int j = 1; j < n - c; ++j) s.insert(s.end(), {{c, j}, {c + 1, j}});
        s.insert(s.end(), {{c, n - c}, {c + 1, n - 1 - c}, {c + 1, n - c}});
        for (int i = c + 2; i < n; ++i) s.insert(s.end(), {{i, n - 1 - c}, {i, n - c}});
        strips.push_back(s);
    }
    strips.push_back({{n - 2, 1}, {n - 1, 1}, {n - 2, 2}, {n - 1, 2}});
    return strips;
}

TubeSideWalk BorderedTubeSide() {
    TubeSideWalk w;
    w.last_corner = {{15, 16}, {16, 15}, {15, 16}, {16, 16}};
    w.first_corner = {{16, 1}, {15, 0}, {16, 1}, {16, 0}};
    auto& b = w.border;
    // Band 0 from the triangle of (0, 0) left of its diagonal, up column 15,
    // back along band 15 and down column 0 to the other triangle of (0, 0).
    b = {{1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 2; i <= 15; ++i) b.insert(b.end(), {{i, 1}, {i, 0}});
    b.insert(b.end(), {{15, 1}, {16, 1}});
    for (int j = 2; j <= 15; ++j) b.insert(b.end(), {{15, j}, {16, j}});
    b.insert(b.end(), {{15, 15}, {15, 16}, {15, 15}});
    for (int i = 14; i >= 1; --i) b.insert(b.end(), {{i, 16}, {i, 15}});
    b.push_back({0, 16});
    for (int j = 15; j >= 1; --j) b.insert(b.end(), {{1, j}, {0, j}});
    b.push_back({0, 0});
    auto all = NestedLWalk(16);
    w.nested.assign(all.begin() + 2, all.end());
    return w;
}

}  // namespace orven::scenes::geom
