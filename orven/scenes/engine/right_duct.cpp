// The right long duct (EngineMesh20): runs out along +x from an upright
// near end face through a straight section 3.4 long, then the two bends
// into the hook (its far part on an ellipse) and the end stretch. Deeper
// and lower than the left duct, and no mirror of it.
#include <algorithm>
#include <cmath>

#include "duct_layout.h"
#include "long_ducts.h"

namespace orven::scenes {
namespace {

using namespace duct;
using geom::DuctSegment;
using geom::Vec3;

// Rows of the path: 0 the straight section, segment s of the bends s; the
// end stretch's cuts follow from row 38.
constexpr int kStraight = 0;
constexpr int kLastSegment = 37;
constexpr int kOuterLast = 67;
constexpr int kLiningLast = 65;

// The turns of segments 9 to 37: rising to 5.65 at 20 to 22, falling to
// 5.36 at 37, scaled to the 159.96 degrees they turn together.
std::vector<double> FarTurns() {
    std::vector<double> t;
    double sum = 0;
    for (int s = 9; s <= 37; ++s) {
        t.push_back(s <= 19   ? 5.40 + 0.25 * (s - 9) / 11
                    : s <= 22 ? 5.65
                              : 5.65 - 0.29 * (s - 22) / 15);
        sum += t.back();
    }
    for (double& x : t) x *= (170 - 2 * 5.02) / sum;
    return t;
}

geom::DuctShape Shape() {
    std::vector<DuctSegment> segments = {{3.4, 0}};
    const double first[] = {6.9, 12, 12, 12, 12, 7.0};
    for (int s = 0; s < 6; ++s) segments.push_back({s == 0 || s == 5 ? 0.127 : 0.142, first[s]});
    segments.push_back({0.091, -5.02});
    std::vector<geom::DuctStation> path =
        geom::LevelPath({0.731, 0.591, 1.265}, {1, 0, 0}, 0.413, segments);
    // From station 8 the path line lies on an ellipse, 5.5 degrees apart in
    // its parametric angle; the headings turn by the segments' turns.
    const Vec3 centre{5.555, 0.591, 1.269}, u = geom::Normalized({0.950, 0, 0.312}),
                                            w{-u.z, 0, u.x};
    Vec3 along = path.back().along;
    auto turned = [](Vec3 v, double deg) {
        const double a = geom::Radians(deg);
        return Vec3{std::cos(a) * v.x + std::sin(a) * v.z, 0,
                    -std::sin(a) * v.x + std::cos(a) * v.z};
    };
    along = turned(along, -5.02);
    const std::vector<double> far = FarTurns();
    for (int s = 8; s <= 37; ++s) {
        const double phi = geom::Radians(201.6 + 5.5 * (s - 8));
        if (s > 8) along = turned(along, -far[s - 9]);
        path.push_back(
            {centre + 0.907 * std::cos(phi) * u + 0.883 * std::sin(phi) * w, along, 0.413});
    }
    // The depth eases to 0.404 about segments 20 to 22 and grows to 0.415 at
    // 37; the section narrows from 1.100 to 1.098 over segments 9 to 26.
    for (int s = 8; s <= 37; ++s) {
        geom::DuctStation& st = path[s + 1];
        st.depth = s <= 20   ? 0.413 - 0.009 * (s - 8) / 12
                   : s <= 22 ? 0.404
                             : 0.404 + 0.011 * (s - 22) / 15;
        st.height = s <= 8 ? 1 : s >= 26 ? 1.098 / 1.1 : 1 - (0.002 / 1.1) * (s - 8) / 18;
    }
    geom::DuctShape shape;
    shape.open_side = -1;
    shape.path = std::move(path);
    shape.end_length = 0.040;
    shape.outer_slices = EvenCuts(30);
    shape.lining_slices = ThinEndCuts(0.0005 / 0.040, 26);
    shape.rim_slices = ThinEndCuts(0.0013 / 0.040, 12);
    return shape;
}

ModelMesh Build() {
    const geom::HalfPipeDuct duct(Shape());
    DuctBuilder b(duct, {{kStraight}, {71, 80, 71}});
    std::vector<Group> groups;

    // Outer wall: the straight section's middle facets as long triangles.
    Group middle = Free({1, 3, 4, 5}, 4, 6);
    for (int f : {7, 9, 8}) Add(middle.runs, b.Walk(kOuter, {{f, kStraight}}));
    groups.push_back(std::move(middle));
    // Three long strips over the flat faces and facets 14 and 10.
    Runs three;
    Add(three, b.Walk(kOuter, Cross(kStraight, 6, 0) + Along(0, 1, 31)));
    Add(three, b.Walk(kOuter, Along(15, kStraight, kOuterLast) + Cross(kOuterLast, 14, 0) +
                                  Along(0, kOuterLast - 1, 32) + Cross(32, 1, 14) +
                                  Along(14, 31, kStraight)));
    Add(three, b.Walk(kOuter, Cross(kStraight, 12, 10) + Along(10, 1, 31) + Cross(31, 9, 1)));
    groups.push_back(Exact({2, 38, 47}, {82, 383, 92}, std::move(three)));
    // Nested loops round the far end: down an upper facet, across, up the
    // mirror lower facet; the innermost pair of facets split in two. The
    // rows the loops' turns leave between them go with the upper facets.
    Runs loops, between;
    const int turns[] = {33, 34, 35, 38, 40, 44};
    for (int j = 0; j < 6; ++j) {
        const int upper = 14 - j, lower = 1 + j, turn = turns[j];
        Add(loops,
            b.Walk(kOuter, Along(upper, kOuterLast - 1, turn + 1) + Cross(turn, upper, lower) +
                               Along(lower, turn + 1, kOuterLast - 1)));
    }
    Add(loops, b.Walk(kOuter, Along(8, 45, kOuterLast - 1)));
    Add(loops, b.Walk(kOuter, Along(7, 46, kOuterLast - 1)));
    groups.push_back(Exact(Span(39, 46), {179, 165, 151, 137, 123, 109, 49, 44}, std::move(loops)));
    Add(between, b.Walk(kOuter, Cross(36, 4, 11) + Cross(37, 11, 4)));
    Add(between, b.Walk(kOuter, Cross(39, 5, 10)));
    Add(between, b.Walk(kOuter, Cross(41, 6, 9) + Cross(42, 9, 6) + Cross(43, 6, 9)));
    // Facets 6 to 9 through the first bend; the staircase of L strips over
    // facets 1 to 9; facets 11 to 13 back to the straight section.
    Group bend = Free({6, 7, 8, 11}, 29, 44);
    for (int f = 6; f <= 9; ++f) Add(bend.runs, b.Walk(kOuter, Along(f, 1, 16)));
    groups.push_back(std::move(bend));
    Group stairs = Free({100, 103, 106, 109, 112, 114, 118, 126, 131}, 22, 67);
    for (int f = 1; f <= 9; ++f) {
        const int row = 21 + f;
        Add(stairs.runs, b.Walk(kOuter, Cross(row, 1, f) + Along(f, row - 1, f <= 5 ? 1 : 24)));
    }
    groups.push_back(std::move(stairs));
    Group upper = Free({87, 92, 93, 94, 95, 96, 98, 99, 102}, 7, 69, {87, 93, 95});
    Add(upper.runs, b.Walk(kOuter, Along(11, 31, 1) + Along(12, 1, 31) + Along(13, 31, kStraight)));
    Add(upper.runs, std::move(between));
    groups.push_back(std::move(upper));
    // Cells next to the deepest line with their own normals, and what the
    // strips leave.
    Runs singles;
    for (int r = 17; r <= 23; ++r)
        for (int f = 6; f <= 9; ++f) Add(singles, b.OwnCell(kOuter, {f, r}));
    Add(singles, b.OwnCell(kOuter, {7, 45}));
    Add(singles, b.RestAlong(kOuter, 0, 15, 0, kOuterLast));
    groups.push_back(Free(Join({{9, 10, 15, 97, 101, 104, 108, 110, 111, 113},
                                Span(115, 117),
                                Span(119, 125),
                                Span(127, 130),
                                Span(132, 136)}),
                          4, 9));
    groups.back().runs = std::move(singles);

    // Rim faces.
    Group rims_near = Free({12, 14, 34, 35, 85, 86, 105, 107}, 39, 53);
    Group rims_far = Free({65, 79, 81, 84, 88, 89, 90, 91}, 33, 64);
    Group rims_end =
        Free(Join({Span(16, 33), Span(52, 64), Span(66, 78), {80, 82, 83}}), 4, 83, {57, 73, 80});
    for (DuctSurface rim : {kRimLow, kRimHigh}) {
        for (int band = 0; band < 4; ++band) {
            Add(rims_near.runs, b.Walk(rim, Along(band, 0, 18)));
            Add(rims_far.runs, b.Walk(rim, Along(band, 19, kLastSegment)));
        }
    }
    rims_end.runs = b.RimEnds();
    groups.push_back(std::move(rims_near));
    groups.push_back(std::move(rims_far));
    groups.push_back(std::move(rims_end));
    Runs far;
    Add(far, b.EndFace(true));
    groups.push_back(Exact({36, 37}, {32, 24}, std::move(far)));
    Group near = Free(Span(48, 51), 4, 34);
    Add(near.runs, b.EndFace(false));
    groups.push_back(std::move(near));
    groups.push_back(Exact({13}, {6}, b.Walk(kLining, {{3, kLiningLast}})));

    // Lining.
    Group cells = Free(Join({Span(137, 140),
                             Span(142, 149),
                             {152, 153},
                             Span(155, 158),
                             Span(164, 167),
                             Span(174, 177),
                             {184, 185}}),
                       4, 9);
    for (int r = 17; r <= 23; ++r)
        for (int f = 6; f <= 9; ++f) Add(cells.runs, b.OwnCell(kLining, {f, r}));
    groups.push_back(std::move(cells));
    Group upper_stairs = Free({141, 150, 151, 154, 159, 160, 162, 168, 191}, 20, 65);
    for (int f = 14; f >= 6; --f) {
        const int row = 35 - f;
        Add(upper_stairs.runs,
            b.Walk(kLining, Cross(row, 14, f) + Along(f, row - 1, f >= 10 ? 1 : 24)));
    }
    groups.push_back(std::move(upper_stairs));
    Group lower = Free({161, 163, 169, 170, 179}, 57, 94);
    for (int f = 4; f >= 1; --f) Add(lower.runs, b.Walk(kLining, Along(f, 30, 1)));
    Add(lower.runs, b.Walk(kLining, Cross(kStraight, 1, 5) + Along(5, 1, 30)));
    groups.push_back(std::move(lower));
    Group straight = Free({172, 173, 180, 181, 182}, 4, 78);
    Add(straight.runs, b.Walk(kLining, Cross(kStraight, 6, 9)));
    Add(straight.runs, b.Walk(kLining, Cross(kStraight, 14, 15) + Along(15, 1, 29)));
    Add(straight.runs, b.Walk(kLining, Cross(kStraight, 10, 13)));
    groups.push_back(std::move(straight));
    Group through = Free({183, 186, 188, 190, 192}, 5, 44);
    for (int f = 6; f <= 9; ++f) Add(through.runs, b.Walk(kLining, Along(f, 1, 16)));
    groups.push_back(std::move(through));
    Runs ends;
    Add(ends, b.Walk(kLining, Along(6, 30, kLiningLast) + Along(7, kLiningLast, 30) +
                                  Along(8, 30, kLiningLast)));
    Add(ends, b.Walk(kLining,
                     Along(9, 30, kLiningLast) + Along(10, kLiningLast, 30) + Along(11, 30, 54)));
    groups.push_back(Exact({200, 201}, {248, 222}, std::move(ends)));
    Runs nested;
    for (int f = 14; f >= 12; --f) Add(nested, b.Walk(kLining, Along(f, 66 - 2 * f, kLiningLast)));
    Add(nested, b.Walk(kLining, Along(11, 55, kLiningLast)));
    groups.push_back(Exact({203, 204, 205, 210}, {69, 63, 57, 50}, std::move(nested)));
    Group pairs = Free({211, 212, 213, 214, 215}, 50, 110, {212, 214});
    Add(pairs.runs, b.Walk(kLining, Along(1, 40, kLiningLast) + Along(2, kLiningLast, 40)));
    Add(pairs.runs, b.Walk(kLining, Along(4, kLiningLast, 40) + Along(3, 40, kLiningLast - 1)));
    Add(pairs.runs, b.Walk(kLining, Along(5, 38, kLiningLast)));
    groups.push_back(std::move(pairs));
    Group flat = Free({171, 187, 189}, 4, 102);
    Add(flat.runs, b.Walk(kLining, Along(0, kStraight, 31) + Cross(31, 1, 5)));
    Group far_part = Free(Span(193, 199), 4, 71);
    Group corners = Free({178, 202, 206, 207, 208, 209}, 4, 23, {209});
    Add(flat.runs, b.RestAlong(kLining, 0, 15, 0, kLiningLast));
    groups.push_back(Merged({flat, far_part, corners}, std::move(flat.runs)));
    groups.back().fitted = true;
    b.ExpectAllTaken();
    return Lay(std::move(groups), 215, 136, 3813, 2469);
}

}  // namespace

const ModelMesh& RightLongDuct() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
