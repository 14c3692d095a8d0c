// The left long duct (EngineMesh19): runs out along -x from a tilted near
// end face, a short end piece and a straight section 3 long, then the two
// bends into the hook and the end stretch.
#include <algorithm>
#include <cmath>

#include "duct_layout.h"
#include "long_ducts.h"

namespace orven::scenes {
namespace {

using namespace duct;
using geom::DuctSegment;
using geom::Vec3;

// Rows of the path: 0 the end piece, 1 the straight section, segment s of
// the bends s + 1; the end stretch's cuts follow from row 39.
constexpr int kEndPiece = 0;
constexpr int kStraight = 1;
constexpr int kLastSegment = 38;
constexpr int kOuterLast = 68;  // the outer wall's last slice
constexpr int kLiningLast = 66;

geom::DuctShape Shape() {
    std::vector<DuctSegment> segments = {{0.25, 0}, {3.0, 0}};
    // The first bend: two outer segments of about 7 degrees about a 12-degree arc.
    const double first[] = {6.7, 12, 12, 12, 12, 6.7};
    for (int s = 0; s < 6; ++s) {
        const double chord = (s == 0 || s == 5 ? 0.119 : 0.1325) * 0.98;
        segments.push_back({chord, -first[s]});
    }
    // The second bend: 170 degrees in 31 segments, turning most at its middle.
    std::vector<double> turns;
    double sum = 0;
    for (int s = 0; s < 31; ++s) {
        turns.push_back(5.05 + 0.63 * std::sin(geom::kPi * (s + 0.5) / 31));
        sum += turns.back();
    }
    for (double t : turns) {
        const double turn = t * 170 / sum;
        segments.push_back({2 * 0.828 * std::sin(geom::Radians(turn / 2)), turn});
    }
    geom::DuctShape shape;
    shape.open_side = 1;
    shape.path = geom::LevelPath({-0.7789, 0.6, 1.269}, {-1, 0, 0}, 0.385, segments);
    shape.end_length = 0.0376;
    shape.outer_slices = EvenCuts(30);
    shape.lining_slices = ThinEndCuts(0.0005 / shape.end_length, 26);
    shape.rim_slices = EvenCuts(13);
    shape.near_plane = true;
    shape.near_point = {-0.7201 - 0.0981 * 0.6, 0.6, 1.269};
    shape.near_normal = geom::Normalized({1, 0.0981, 0});
    return shape;
}

ModelMesh Build() {
    const geom::HalfPipeDuct duct(Shape());
    DuctBuilder b(duct, {{kEndPiece, kStraight}, {71, 80, 71}});
    std::vector<Group> groups;

    // Outer wall: the long triangles of the straight section's middle facets.
    Group middle = Free({1, 32, 33, 34, 35}, 8, 18);
    for (int f = 4; f <= 8; ++f) Add(middle.runs, b.Walk(kOuter, Along(f, kEndPiece, kStraight)));
    groups.push_back(std::move(middle));

    // The three long strips along the flat faces and facet 14.
    Runs three;
    Add(three, b.Walk(kOuter, Cross(kStraight, 9, 15) + Along(15, kStraight + 1, kOuterLast)));
    Add(three, b.Walk(kOuter, Cross(kOuterLast, 4, 0) + Along(0, kOuterLast - 1, kEndPiece)));
    Add(three, b.Walk(kOuter, Cross(kOuterLast - 1, 10, 14) + Along(14, kOuterLast - 2, 2)));
    groups.push_back(Exact({2, 3, 18}, {180, 154, 147}, std::move(three)));

    // The hook's outside: facet f from the end stretch back into the bend,
    // each strip two cells longer than the one before.
    Runs hook;
    for (int f = 13; f >= 1; --f) Add(hook, b.Walk(kOuter, Along(f, 54, 42 - 2 * f)));
    std::vector<int> hook_lengths;
    for (int n = 81; n >= 33; n -= 4) hook_lengths.push_back(n);
    groups.push_back(Exact(Span(19, 31), hook_lengths, std::move(hook)));

    // The end stretch's half next to the far end face, one strip across
    // the section per slice.
    Group end_half = Free(Span(4, 17), 9, 32);
    end_half.runs = b.RestCross(kOuter, 1, 13, 55, kOuterLast);
    groups.push_back(std::move(end_half));
    // Cells next to the deepest line of the second bend, each with normals
    // of its own, and the cells the strips leave one by one.
    Runs singles;
    for (int r = 18; r <= 23; ++r)
        for (int f = 7; f <= 9; ++f)
            if (r > 18 || f > 7) Add(singles, b.OwnCell(kOuter, {f, r}));
    Runs rest = b.RestAlong(kOuter, 0, 15, 0, kOuterLast);
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& x, const auto& y) { return x.size() < y.size(); });
    while (!rest.empty() && rest.front().size() <= 2) {
        Add(singles, std::move(rest.front()));
        rest.erase(rest.begin());
    }
    Group bend_cells =
        Free(Join({Span(49, 51), {54, 56, 57, 121, 124}, Span(126, 132), Span(134, 137)}), 4, 6);
    Group far_cells = Free(Join({{118}, Span(139, 143), {158}}), 4, 6, {118});
    groups.push_back(Merged({bend_cells, far_cells}, std::move(singles)));
    // The rest of the wall: the first bend's cells, a long strip per middle
    // facet of the second bend, the chevrons round the hook.
    Group first_bend = Free(Span(36, 39), 4, 15, {37});
    Group bend_long = Free(Join({Span(40, 45), {48}}), 21, 45);
    Group chevrons = Free(Join({{138}, Span(144, 157)}), 5, 133, {146, 148, 150, 152, 154, 156});
    groups.push_back(Merged({first_bend, bend_long, chevrons}, std::move(rest)));

    // Rim faces: one strip per band to the second bend's 14th segment, then
    // over the rest of the bend, then over the end stretch.
    Group rims_near = Free({46, 47, 52, 53, 85, 86, 116, 117}, 41, 55);
    Group rims_far = Free({95, 97, 119, 120, 122, 123, 125, 133}, 33, 102, {122});
    Group rims_end = Free(Join({Span(58, 84), {93, 94, 96}, Span(98, 115)}), 4, 34, {76});
    for (DuctSurface rim : {kRimLow, kRimHigh}) {
        for (int band = 0; band < 4; ++band) Add(rims_near.runs, b.Walk(rim, Along(band, 0, 21)));
        Add(rims_far.runs, b.Walk(rim, Along(0, 22, kLastSegment - 1) + Cross(kLastSegment, 0, 3) +
                                           Along(3, kLastSegment - 1, 22)));
        for (int band : {1, 2}) Add(rims_far.runs, b.Walk(rim, Along(band, 22, kLastSegment - 1)));
    }
    rims_end.runs = b.RimEnds();
    groups.push_back(std::move(rims_near));
    groups.push_back(std::move(rims_far));
    groups.push_back(std::move(rims_end));

    Group far_face = Free(Span(87, 90), 4, 34);
    Add(far_face.runs, b.EndFace(true));
    groups.push_back(std::move(far_face));
    Runs near;
    Add(near, b.EndFace(false));
    groups.push_back(Exact({91, 92}, {45, 11}, std::move(near)));
    // The lining cell drawn dark blue in the last slice.
    groups.push_back(Exact({55}, {6}, b.Walk(kLining, {{12, kLiningLast}})));

    // Lining: its flat faces, the single cells across the deepest line, the
    // staircase of L strips, the middle facets of the straight section.
    groups.push_back(Exact({191}, {98}, b.Walk(kLining, Along(0, kEndPiece, kLastSegment + 8))));
    groups.push_back(Exact(
        {225}, {272},
        b.Walk(kLining, Along(15, kEndPiece, kLiningLast) + Along(14, kLiningLast, kLastSegment) +
                            Along(13, kLastSegment, kLiningLast))));
    Group cells = Free(Join({Span(159, 164),
                             Span(169, 172),
                             Span(178, 181),
                             Span(186, 189),
                             Span(195, 198),
                             Span(205, 208),
                             {215, 216}}),
                       4, 9);
    for (int r = 18; r <= 24; ++r)
        for (int f = 6; f <= 9; ++f) Add(cells.runs, b.OwnCell(kLining, {f, r}));
    groups.push_back(std::move(cells));
    Group stairs = Free(Join({Span(165, 168), Span(173, 177), Span(182, 185), {190}}), 28, 107);
    for (int f = 1; f <= 14; ++f) {
        const int row = 23 + f;
        const int stop = f >= 6 && f <= 9 ? 25 : kEndPiece;
        Add(stairs.runs, b.Walk(kLining, Cross(row, 1, f) + Along(f, row - 1, stop)));
    }
    groups.push_back(std::move(stairs));
    Group back = Free({214, 217, 219, 221}, 34, 38);
    Add(back.runs, b.Walk(kLining, Along(6, 17, kEndPiece)));
    for (int f = 7; f <= 9; ++f) Add(back.runs, b.Walk(kLining, Along(f, 17, 2)));
    groups.push_back(std::move(back));
    Group straight = Free({192, 200, 227}, 5, 20);
    for (int f : {7, 8, 9}) Add(straight.runs, b.Walk(kLining, Along(f, kEndPiece, kStraight)));
    groups.push_back(std::move(straight));
    // The end stretch: the staircase of lengths 35 to 71, the upper facets'
    // strips and the closing pieces.
    std::vector<int> steps;
    for (int n = 35; n <= 71; n += 4) steps.push_back(n);
    Group staircase = Exact({201, 202, 203, 204, 209, 210, 211, 213, 220, 223}, steps, {});
    Group upper = Free({212, 218, 222, 224}, 45, 78);
    Group closing = Free({193, 194, 199, 226}, 4, 12, {194});
    // One walk up and down the facets of the end stretch, which the
    // strips take in turn.
    Cells snake = Along(0, kLastSegment + 9, kLiningLast);
    for (int f = 1; f <= 11; ++f)
        snake = snake +
                (f % 2 ? Along(f, kLiningLast, kLastSegment) : Along(f, kLastSegment, kLiningLast));
    snake = snake + Along(12, kLastSegment, kLiningLast - 1);
    Runs end_runs = b.Walk(kLining, snake);
    groups.push_back(Merged({closing, staircase, upper}, std::move(end_runs)));
    b.ExpectAllTaken();
    return Lay(std::move(groups), 227, 158, 3914, 2427);
}

}  // namespace

const ModelMesh& LeftLongDuct() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
