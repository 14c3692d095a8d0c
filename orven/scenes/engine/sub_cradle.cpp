// Component 8 of the sub-assembly, the cradle: a half shell of revolution whose
// rings run from end ring E0 (ring 0) through the lining's profile R(0) ...
// R(22) (rings 1 ... 23) to end ring E1 (ring 24), in copy 2's axis order.
// Copies 1 and 3 send copy 2's blocks mapped; copies 4 and 5 send the same
// lining strips in other orders and cut their ledges their own way.

#include <array>
#include <vector>

#include "../geom/half_shell.h"
#include "../geom/pack.h"
#include "../geom/transform.h"
#include "subassembly.h"

namespace orven::scenes {
namespace {

using geom::Tri;
using geom::Vec3;

constexpr int kRings = 25;
constexpr double kLength = 0.719543;

// Distance of each ring from E0 along the axis, and its radius.
constexpr double kAxial[kRings] = {
    0,        0.185798, 0.197723, 0.209436, 0.220955, 0.232086, 0.243022, 0.254351, 0.266004,
    0.278048, 0.291263, 0.306824, 0.323553, 0.338723, 0.350441, 0.360596, 0.372119, 0.387093,
    0.403433, 0.417821, 0.428171, 0.436568, 0.445944, 0.482856, 0.719543};
constexpr double kRadius[kRings] = {
    0.191593, 0.122437, 0.128055, 0.133697, 0.139496, 0.145972, 0.152606, 0.157976, 0.161241,
    0.163242, 0.165084, 0.167453, 0.169663, 0.170769, 0.170297, 0.168715, 0.166505, 0.16382,
    0.160503, 0.156554, 0.151922, 0.146656, 0.140918, 0.121014, 0.1934};
// Axial part of the lining's normals on rings 1 ... 23 (along the axis from
// E0 to E1); the cones and the outer shell have one value each.
constexpr double kLiningAxial[kRings] = {0,         0.426191,  0.430062,  0.441838,  0.476351,
                                         0.510731,  0.473673,  0.349255,  0.216821,  0.150988,
                                         0.144319,  0.140782,  0.101862,  0.016146,  -0.09704,
                                         -0.171074, -0.182491, -0.187725, -0.231811, -0.33675,
                                         -0.470184, -0.526645, -0.498403, -0.474578, 0};
constexpr double kCone0Axial = -0.348826;
constexpr double kCone1Axial = 0.292455;
constexpr double kOuterAxial = -0.002509;

enum Surface { kCone0, kLining, kCone1, kOuter, kLedge };

class Cradle {
  public:
    explicit Cradle(const geom::Affine& place) : grid_(place, Axial(), Radii()) {}

    MeshVertex V(int ring, int line, Surface s) const {
        if (s == kLedge) return grid_.Vertex(ring, line, grid_.CutNormal());
        double n_a = kOuterAxial;
        if (s == kCone0) n_a = kCone0Axial;
        if (s == kCone1) n_a = kCone1Axial;
        if (s == kLining) n_a = kLiningAxial[ring];
        return grid_.Vertex(ring, line, grid_.CurvedNormal(line, n_a, s != kOuter));
    }
    // The lining's ring R(i) on line k.
    MeshVertex R(int i, int k) const { return V(i + 1, k, kLining); }

    // Band strip of a two-ring surface: X(0), Y(0), X(0); Y(k), X(k) for
    // k = 1 ... 15; Y(16), X(15), X(16).
    MeshPrimitive Band(int x, int y, Surface s) const {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {V(x, 0, s), V(y, 0, s), V(x, 0, s)}};
        for (int k = 1; k <= 15; ++k) b.vertices.insert(b.vertices.end(), {V(y, k, s), V(x, k, s)});
        b.vertices.insert(b.vertices.end(), {V(y, 16, s), V(x, 15, s), V(x, 16, s)});
        return b;
    }

    // L(c), c = 3 ... 15: column c-1 from band 1 to band c+5, then band c+5
    // from column c-2 down to 1.
    MeshPrimitive L(int c) const {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
        for (int i = 1; i <= c + 5; ++i)
            b.vertices.insert(b.vertices.end(), {R(i, c), R(i, c - 1)});
        b.vertices.push_back(R(c + 6, c));
        for (int k = c - 1; k >= 1; --k)
            b.vertices.insert(b.vertices.end(), {R(c + 5, k), R(c + 6, k)});
        return b;
    }

    // Band 21, then column 15 from band 20 down to 0.
    MeshPrimitive Frame15() const {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {R(21, 0), R(22, 0), R(21, 0)}};
        for (int k = 1; k <= 15; ++k) b.vertices.insert(b.vertices.end(), {R(22, k), R(21, k)});
        b.vertices.push_back(R(22, 16));
        for (int i = 21; i >= 1; --i) b.vertices.insert(b.vertices.end(), {R(i, 15), R(i, 16)});
        b.vertices.insert(b.vertices.end(), {R(0, 15), R(1, 16), R(0, 16)});
        return b;
    }

    // Column 0 from band 20 down to 0, then band 0 from column 1 to 14.
    MeshPrimitive Frame0() const {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
        for (int i = 21; i >= 1; --i) b.vertices.insert(b.vertices.end(), {R(i, 0), R(i, 1)});
        b.vertices.push_back(R(0, 0));
        for (int k = 1; k <= 14; ++k) b.vertices.insert(b.vertices.end(), {R(1, k), R(0, k)});
        b.vertices.insert(b.vertices.end(), {R(1, 15), R(0, 14), R(0, 15)});
        return b;
    }

    // Column 1 from band 7 down to 1.
    MeshPrimitive Column1() const {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {R(7, 1), R(8, 1), R(7, 1), R(8, 2), R(7, 1), R(7, 2)}};
        for (int i = 6; i >= 1; --i) b.vertices.insert(b.vertices.end(), {R(i, 1), R(i, 2)});
        return b;
    }

    // A ledge strip through rings of one edge line.
    MeshPrimitive Ledge(int line, std::initializer_list<int> rings) const {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
        for (int r : rings) b.vertices.push_back(V(r, line, kLedge));
        return b;
    }
    Tri LedgeTri(int line, int a, int b, int c) const {
        return {V(a, line, kLedge), V(b, line, kLedge), V(c, line, kLedge)};
    }

  private:
    static std::vector<double> Axial() {
        std::vector<double> a;
        for (double s : kAxial) a.push_back(s - kLength / 2);
        return a;
    }
    static std::vector<double> Radii() { return {std::begin(kRadius), std::end(kRadius)}; }

    geom::HalfShellGrid grid_;
};

// Copy 2's frame: the middle of the axis, long, short and middle axes.
geom::Affine Copy2Place() { return SubFrame({-4.158475, 3.085530, 1.213595}); }

// The lining's 18 strips, named as in copy 2's block order.
struct Lining {
    std::array<MeshPrimitive, 16> l;  // l[c] = L(c), c = 3 ... 15
    MeshPrimitive wall1, frame15, frame0, wall0, column1;
};

Lining Strips(const Cradle& c) {
    Lining s;
    for (int k = 3; k <= 15; ++k) s.l[k] = c.L(k);
    s.wall1 = c.Band(23, 24, kCone1);
    s.frame15 = c.Frame15();
    s.frame0 = c.Frame0();
    s.wall0 = c.Band(0, 1, kCone0);
    s.column1 = c.Column1();
    return s;
}

ModelMesh Copy2() {
    const Cradle c(Copy2Place());
    const Lining s = Strips(c);
    const auto& l = s.l;
    std::vector<MeshPrimitive> lining = {l[13],     l[3],  l[4],  s.wall1, s.frame15, s.frame0,
                                         s.wall0,   l[5],  l[6],  l[7],    l[15],     l[14],
                                         s.column1, l[12], l[11], l[10],   l[9],      l[8]};
    // P(i) is ring R(i), so ring i + 1; E0 is ring 0, E1 ring 24.
    std::vector<MeshPrimitive> outside = {
        c.Ledge(16, {21, 22, 21, 24, 20, 24, 19, 24, 18, 24, 17, 24, 16,
                     24, 15, 24, 14, 24, 13, 0,  12, 0,  11, 9,  11, 10}),
        c.Ledge(16, {24, 22, 24, 23}),
        c.Ledge(0, {6, 5, 6, 4, 6, 3, 6, 2, 6, 1, 6, 0, 7, 0, 8, 9}),
        c.Ledge(0, {24, 23, 24, 22, 24, 21, 24, 20, 24, 19, 24, 18, 24, 17, 24,
                    16, 24, 15, 24, 14, 24, 13, 0,  12, 0,  11, 9,  11, 10}),
        c.Band(24, 0, kOuter),
        c.Ledge(16, {8, 9, 8, 0, 7, 0, 6, 1, 6, 2, 6, 3, 6, 4, 6, 5}),
    };
    return {false, {{SubNearWhite(), std::move(lining)}, {SubGrey(2), std::move(outside)}}};
}

// Copies 4 and 5 stand in their own places; their rings count from E1 in
// their own frames (station j is ring 24 - j).
ModelMesh Copy4() {
    const Cradle c(SubAssemblyMap(4).After(Copy2Place()));
    const Lining s = Strips(c);
    const auto& l = s.l;
    std::vector<MeshPrimitive> lining = {l[14],     l[3],    l[4],  l[5],  s.wall1, s.frame15,
                                         s.frame0,  s.wall0, l[6],  l[7],  l[8],    l[15],
                                         s.column1, l[13],   l[12], l[11], l[10],   l[9]};
    // Each ledge: a fan about station 4 over 0 ... 3, a fan about 0 over 4,
    // 5, 6, 7, 9, 10, the triangle (7, 8, 9) and a fan about 24 over 10 ... 23
    // and 0; counter-clockwise from the cut plane's normal as listed on line
    // 0, reversed on line 16.
    auto ledge = [&](int line, int from, int to) {
        std::vector<Tri> t;
        auto add = [&](int a, int b, int d) {
            const Tri tri = c.LedgeTri(line, 24 - a, 24 - b, 24 - d);
            t.push_back(line == 0 ? tri : geom::Flipped(tri));
        };
        std::vector<std::array<int, 3>> order;
        for (int m = 22; m >= 10; --m) order.push_back({m, m + 1, 24});
        order.insert(order.end(), {{0, 10, 24},
                                   {0, 9, 10},
                                   {0, 7, 9},
                                   {0, 6, 7},
                                   {0, 5, 6},
                                   {0, 4, 5},
                                   {0, 1, 4},
                                   {1, 2, 4},
                                   {2, 3, 4},
                                   {7, 8, 9}});
        for (int k = from; k < to; ++k) add(order[k][0], order[k][1], order[k][2]);
        return t;
    };
    std::vector<MeshPrimitive> outside = {
        geom::StripOf(ledge(0, 22, 23), 4, {true}),  geom::StripOf(ledge(0, 0, 17), 33),
        geom::StripOf(ledge(0, 17, 22), 12),         geom::StripOf(ledge(16, 0, 16), 30),
        geom::StripOf(ledge(16, 22, 23), 4, {true}), c.Band(24, 0, kOuter),
        geom::StripOf(ledge(16, 16, 22), 10),
    };
    return {false, {{SubNearWhite(), std::move(lining)}, {SubGrey(4), std::move(outside)}}};
}

ModelMesh Copy5() {
    const Cradle c(SubAssemblyMap(5).After(Copy2Place()));
    const Lining s = Strips(c);
    const auto& l = s.l;
    std::vector<MeshPrimitive> lining = {l[14],     l[3],  l[4],  s.wall1, s.frame15, s.frame0,
                                         s.wall0,   l[5],  l[6],  l[7],    l[8],      l[15],
                                         s.column1, l[13], l[12], l[11],   l[10],     l[9]};
    // The ledge strips by station j, ring 24 - j.
    auto ledge = [&](int line, std::initializer_list<int> stations) {
        std::vector<int> rings;
        for (int j : stations) rings.push_back(24 - j);
        MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
        for (int r : rings) b.vertices.push_back(c.V(r, line, kLedge));
        return b;
    };
    std::vector<int> long0 = {21, 22, 21};
    for (int j = 20; j >= 11; --j) long0.insert(long0.end(), {24, j});
    for (int j = 10; j >= 1; --j) long0.insert(long0.end(), {0, j});
    MeshPrimitive block22{GL_TRIANGLE_STRIP, {}};
    for (int j : long0) block22.vertices.push_back(c.V(24 - j, 0, kLedge));
    std::vector<MeshPrimitive> outside = {
        ledge(16, {10, 9, 10, 0, 10, 24, 11, 24, 12, 24, 13, 15, 13, 14}),
        ledge(16, {4, 3, 4, 1, 4, 0, 5, 0, 6, 0, 7, 9, 7, 8}),
        ledge(16, {1, 3, 1, 2}),
        block22,
        ledge(0, {24, 22, 24, 23}),
        c.Band(24, 0, kOuter),
        ledge(16, {23, 22, 23, 21, 23, 20, 23, 19, 23, 18, 24, 17, 24, 16, 15}),
    };
    return {false, {{SubNearWhite(), std::move(lining)}, {SubGrey(5), std::move(outside)}}};
}

ModelMesh WithGrey(ModelMesh m, int copy) {
    m.runs[1].material = SubGrey(copy);
    return m;
}

}  // namespace

const ModelMesh& SubCradle(int copy) {
    static const std::array<ModelMesh, 5> meshes = [] {
        const ModelMesh original = Copy2();
        return std::array<ModelMesh, 5>{
            WithGrey(geom::Transformed(original, SubAssemblyMap(1)), 1), original,
            WithGrey(geom::Transformed(original, SubAssemblyMap(3)), 3), Copy4(), Copy5()};
    }();
    return meshes[copy - 1];
}

}  // namespace orven::scenes
