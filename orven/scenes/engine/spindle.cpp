// The red two-disc spindle: a 22-point profile turned through a full circle
// in 16 steps, its rings squashed to ellipses; the left-hand spindle is its
// affine image, so both send the same blocks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../geom/profile_normal.h"
#include "../geom/strip.h"
#include "../geom/transform.h"
#include "../geom/vertex.h"
#include "right_group.h"

namespace orven::scenes {
namespace {

using geom::Vec3;

constexpr int kSteps = 16;
constexpr int kTopPole = 21;
const Vec3 kAxis{5.5486, 0, 1.53213};
constexpr double kSquash = 0.78991;  // z half-axis over x half-axis

struct Ring {
    double y, a, b, u;
};
constexpr Ring kRings[kTopPole + 1] = {{-1.60888, 0, 0, 0},
                                       {-1.60938, 0.02290, 0.01809, 0.004607},
                                       {-1.61143, 0.07534, 0.05951, 0.015165},
                                       {0.364050, 0.08407, 0.06641, 0.482979},
                                       {0.372267, 0.15744, 0.12436, 0.497862},
                                       {0.379582, 0.23204, 0.18329, 0.512965},
                                       {0.410860, 0.61113, 0.48274, 0.589564},
                                       {0.424258, 0.61149, 0.48302, 0.592738},
                                       {0.450682, 0.61144, 0.48298, 0.598995},
                                       {0.482061, 0.09086, 0.07177, 0.703955},
                                       {0.520720, 0.09048, 0.07147, 0.713111},
                                       {0.559486, 0.08954, 0.07072, 0.722293},
                                       {0.597985, 0.08925, 0.07050, 0.731410},
                                       {0.655442, 0.61974, 0.48954, 0.838963},
                                       {0.695264, 0.62005, 0.48978, 0.848393},
                                       {0.743832, 0.07783, 0.06148, 0.958046},
                                       {0.781309, 0.07672, 0.06060, 0.966924},
                                       {0.818886, 0.07612, 0.06013, 0.975823},
                                       {0.857632, 0.07453, 0.05887, 0.985004},
                                       {0.856815, 0.04979, 0.03933, 0.989984},
                                       {0.857168, 0.02406, 0.01900, 0.995160},
                                       {0.856630, 0, 0, 1}};

// The smooth sections, as their first and last rings; a ring where two meet
// carries one normal for each.
constexpr std::array<int, 2> kSections[] = {{0, 2},   {2, 3},   {3, 6},   {6, 8},
                                            {8, 9},   {9, 12},  {12, 13}, {13, 14},
                                            {14, 15}, {15, 18}, {18, 21}};

// Ring i at angle index j (16: the seam copy of 0). Poles are ring 0 and 21;
// a pole node's j is found from the triangle it closes.
struct Node {
    int i, j;
};
constexpr int kOpen = -1;
constexpr Node P0{0, kOpen}, P21{kTopPole, kOpen};

// Rings whose leading angle indices carry one sixteenth more in v.
bool ShiftedV(int i, int j) {
    if (i == 1) return j <= 13;
    if (i >= 10 && i <= 15) return j >= 1 && j <= i - 9;
    if (i >= 16 && i <= 20) return j <= i - 9;
    return false;
}

class Body {
  public:
    Body() {
        for (const Ring& r : kRings) profile_.push_back({r.a, r.y});
    }

    // The pole of the fan triangle between angle indices s and s+1.
    MeshVertex Pole(int i, int s) const {
        const bool bottom = i == 0;
        double u = 0.722293, v = (s + 1) / double(kSteps);
        if (s == 13) v = 13.0 / kSteps;
        if (s == 14) v = 14.0 / kSteps;
        if (s == 15) u = bottom ? 0 : 1, v = 15.0 / kSteps;
        if (s == 0) v = bottom ? 0 : 1;
        return geom::MakeVertex({0, bottom ? -1.0 : 1.0, 0}, u, v, {kAxis.x, kRings[i].y, kAxis.z});
    }

    MeshVertex At(Node n, std::array<int, 2> section) const {
        const double angle = geom::Radians(360.0 / kSteps * n.j);
        const Ring& r = kRings[n.i];
        // On the circular body, then onto the ellipse.
        const auto [nr, ny] =
            geom::FaceSumNormal(profile_, n.i, section[0], section[1], 360.0 / kSteps);
        const Vec3 normal{nr * std::cos(angle), ny, nr * std::sin(angle) / kSquash};
        double v = n.j / double(kSteps);
        if (ShiftedV(n.i, n.j)) v = (n.j + 1) / double(kSteps);
        if (n.j == kSteps && (n.i < 2 || n.i > 15)) {
            std::fprintf(stderr, "spindle: ring %d has no seam copy\n", n.i);
            std::abort();
        }
        return geom::MakeVertex(
            geom::Normalized(normal), r.u, v,
            {kAxis.x + r.a * std::cos(angle), r.y, kAxis.z + r.b * std::sin(angle)});
    }

    // One strip: the nodes' section is the one holding all their rings; a
    // pole takes the texture of the fan triangle it closes.
    MeshPrimitive Strip(const std::vector<Node>& walk, GLenum mode = GL_TRIANGLE_STRIP) const {
        int lo = kTopPole, hi = 0;
        for (const Node& n : walk) lo = std::min(lo, n.i), hi = std::max(hi, n.i);
        const auto* section = std::find_if(std::begin(kSections), std::end(kSections),
                                           [&](auto s) { return s[0] <= lo && hi <= s[1]; });
        MeshPrimitive block{mode, {}};
        for (size_t p = 0; p < walk.size(); ++p) {
            const Node& n = walk[p];
            if (n.j != kOpen) {
                block.vertices.push_back(At(n, *section));
                continue;
            }
            block.vertices.push_back(Pole(n.i, FanStep(walk, p, mode)));
        }
        return block;
    }

  private:
    // The angle step s of the first fan triangle with area holding walk[p],
    // or, where walk[p] only opens the strip, holding the same pole.
    static int FanStep(const std::vector<Node>& walk, size_t p, GLenum mode) {
        const size_t n = walk.size(), stride = mode == GL_TRIANGLES ? 3 : 1;
        for (const bool only_p : {true, false}) {
            for (size_t first = 0; first + 2 < n; first += stride) {
                int js[2], found = 0;
                bool holds = false;
                for (size_t q = first; q < first + 3; ++q) {
                    if (walk[q].j == kOpen) {
                        holds = holds || (only_p ? q == p : walk[q].i == walk[p].i);
                    } else if (found < 2) {
                        js[found++] = walk[q].j % kSteps;
                    }
                }
                if (!holds || found < 2 || js[0] == js[1]) continue;
                const int lo = std::min(js[0], js[1]), hi = std::max(js[0], js[1]);
                return hi - lo == 1 ? lo : hi;  // across the seam: step 15
            }
        }
        std::fprintf(stderr, "spindle: a pole closes no fan triangle\n");
        std::abort();
    }

    geom::Profile profile_;
};

// The walks as the spindle's blocks take them.
std::vector<Node> BandWalk(int a, int b) {
    std::vector<Node> w = {{a, 0}, {b, 0}, {a, 0}};
    for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{b, j}, {a, j}});
    w.insert(w.end(), {{b, 15}, {a, 16}, {b, 15}, {b, 16}});
    return w;
}

std::vector<Node> DoubleWalk(int a, int b, int c, int d) {
    std::vector<Node> w = {{c, 0}, {d, 0}, {c, 0}};
    for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{d, j}, {c, j}});
    w.insert(w.end(), {{c, 16}, {c, 15}, {b, 16}, {b, 15}, {a, 16}, {b, 15}, {a, 15}, {b, 15}});
    for (int j = 14; j >= 1; --j) w.insert(w.end(), {{a, j}, {b, j}});
    w.insert(w.end(), {{a, 0}, {b, 1}, {b, 0}, {c, 1}, {b, 0}, {c, 0}});
    return w;
}

std::vector<Node> ReturnWalk(int a, int b) {
    std::vector<Node> w = {{a, 15}, {a, 14}, {b, 15}};
    for (int j = 14; j >= 1; --j) w.insert(w.end(), {{a, j}, {b, j}});
    return w;
}

ModelMesh Build() {
    const Body body;
    std::vector<MeshPrimitive> blocks;
    auto put = [&](const std::vector<Node>& w) { blocks.push_back(body.Strip(w)); };
    auto bottomFan = [&](int s) { put({{1, s}, {1, s + 1}, {1, s}, P0}); };
    auto topFan = [&](int s) { put({P21, {20, s + 1}, P21, {20, s}}); };

    put({{2, 15}, {2, 16}, {2, 15}, {1, 0}, {1, 15}, {1, 0}, P0});
    put({{20, 15}, {20, 14}, {20, 15}, P21});
    {
        std::vector<Node> w = {{1, 15}, P0, {1, 15}, {1, 14}, {2, 15}};
        for (int j = 14; j >= 1; --j) w.insert(w.end(), {{1, j}, {2, j}});
        w.insert(w.end(), {{1, 0}, {2, 1}, {2, 0}});
        put(w);
    }
    {
        std::vector<Node> w = {P21,      {20, 0}, {20, 15}, {19, 0},
                               {19, 15}, {18, 0}, {19, 15}, {18, 15}};
        for (int j = 15; j >= 1; --j) w.insert(w.end(), {{19, j}, {18, j - 1}});
        w.insert(w.end(), {{19, 1}, {19, 0}, {20, 1}, {20, 0}, {20, 1}, P21});
        put(w);
    }
    {
        std::vector<Node> w = {{19, 15}, {19, 14}, {20, 15}};
        for (int j = 14; j >= 2; --j) w.insert(w.end(), {{19, j}, {20, j}});
        w.insert(w.end(), {{19, 1}, {20, 2}, {20, 1}, {20, 2}, P21});
        put(w);
    }
    put(BandWalk(2, 3));
    put(DoubleWalk(3, 4, 5, 6));
    put(ReturnWalk(4, 5));
    {
        std::vector<Node> w = {{7, 0}, {8, 0}, {7, 0}};
        for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{8, j}, {7, j}});
        w.insert(w.end(), {{7, 16}, {7, 15}, {6, 16}, {7, 15}, {6, 15}, {7, 15}});
        for (int j = 14; j >= 1; --j) w.insert(w.end(), {{6, j}, {7, j}});
        w.insert(w.end(), {{6, 0}, {7, 0}});
        put(w);
    }
    put(BandWalk(8, 9));
    put(DoubleWalk(9, 10, 11, 12));
    put(ReturnWalk(10, 11));
    put(BandWalk(12, 13));
    put(BandWalk(13, 14));
    put(BandWalk(14, 15));
    // The fans, bottom and top in turn, the bottom ones from angle step 0.
    bottomFan(0);
    bottomFan(1);
    for (int s = 2; s <= 12; ++s) {
        topFan(s);
        if (s <= 11) bottomFan(s);
    }
    put({{1, 12}, {1, 13}, P0, {1, 14}});
    blocks.push_back(body.Strip({P21, {20, 14}, {20, 13}}, GL_TRIANGLES));
    // The seam half-quads the double walks and the rim walk leave open.
    for (const auto& [a, b] : {std::array<int, 2>{5, 6}, {7, 8}, {11, 12}})
        put({{a, 16}, {b, 15}, {a, 16}, {b, 16}});
    {
        std::vector<Node> w = {{17, 0}, {18, 15}, {17, 0}, {18, 0}, {17, 0}};
        for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{18, j}, {17, j}});
        for (int j = 0; j <= 15; ++j) w.insert(w.end(), {{17, j}, {16, j}});
        w.insert(w.end(), {{16, 0}, {16, 15}, {15, 16}, {16, 15}, {15, 15}, {16, 15}});
        for (int j = 14; j >= 1; --j) w.insert(w.end(), {{15, j}, {16, j}});
        w.insert(w.end(), {{15, 0}, {16, 0}});
        put(w);
    }
    const MeshMaterial kRed{15, 1, 0, 0, 0.35f, 0.35f, 0.35f};
    return {true, {{kRed, std::move(blocks)}}};
}

// The left-hand spindle's frame: a scale along the right-hand one's axes,
// then a small turn.
geom::Affine LeftHand() {
    const double rows[3][3] = {{1.0537755, -0.0082300, 0.0426102},
                               {0.0069956, 1.2414295, -0.0000002},
                               {-0.0336427, 0.0002639, 1.3340718}};
    return geom::Affine::FromRows(rows, {-11.272539, -0.244194, -0.562305});
}

}  // namespace

const ModelMesh& Spindle(int side) {
    static const ModelMesh right = Build();
    static const ModelMesh left = geom::Transformed(right, LeftHand());
    return side == 0 ? right : left;
}

}  // namespace orven::scenes
