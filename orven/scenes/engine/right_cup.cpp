// The cyan and white flanged cup of the right-hand group: a 102-point
// section (the outer dome and wall, the flange, the rim, the dish, the inner
// shell and a pin-hole at the bottom) swept through 225 degrees and
// stretched along one horizontal direction, open toward +z. Its strips are
// given as walk lines over the named section points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "../geom/swept_grid.h"
#include "../geom/vertex.h"
#include "../geom/walk_lines.h"
#include "right_group.h"

namespace orven::scenes {
namespace {

using geom::Node;
using geom::Vec3;

// Builds one mesh from a table of section points and 120 walk lines, and keeps it for the life of
// the program. The section is swept over the meridians into a grid, and each walk line is parsed
// into nodes (section point, meridian) that are looked up there, one vertex for each node. Two
// places depart from the grid: the ring I45 takes stored positions and the point A2 takes stored
// normals. The point numbering, the surface ends, the thin sectors and the block numbers are
// shared by several tables, so a change to one has to be carried through the others.
const Vec3 kAxis{5.56833, 0, 1.25404};
constexpr double kStretch = 1.07175;  // along e2, at 115 degrees
// Meridians are numbered 0 to 16 and bound 16 sectors of 14.0625 degrees, which makes the 225
// degrees of the sweep. The cut faces lie on the first and the last, and the walk lines use these
// numbers directly.
constexpr int kMeridians = 17;

// OP, O1 ... O51, T1 ... T3, I1 ... I45, A1, A2: (r, y).
const std::vector<std::array<double, 2>> kSection = {
    {0.00000, -1.72607}, {0.05096, -1.72941}, {0.07699, -1.73010}, {0.10444, -1.72918},
    {0.13409, -1.72597}, {0.15733, -1.72231}, {0.18230, -1.71784}, {0.20834, -1.71248},
    {0.23480, -1.70611}, {0.26101, -1.69865}, {0.28632, -1.68999}, {0.31007, -1.68004},
    {0.33702, -1.66645}, {0.36413, -1.65077}, {0.39031, -1.63352}, {0.41448, -1.61518},
    {0.43556, -1.59625}, {0.45249, -1.57723}, {0.46213, -1.56353}, {0.47340, -1.54548},
    {0.48584, -1.52365}, {0.49904, -1.49859}, {0.51255, -1.47087}, {0.52594, -1.44105},
    {0.53879, -1.40968}, {0.55066, -1.37734}, {0.56110, -1.34458}, {0.56970, -1.31196},
    {0.57552, -1.28523}, {0.58050, -1.25874}, {0.58473, -1.23214}, {0.58828, -1.20508},
    {0.59126, -1.17721}, {0.59373, -1.14818}, {0.59581, -1.11764}, {0.59755, -1.08524},
    {0.60272, -0.23024}, {0.89648, -0.23345}, {0.92424, -0.23270}, {0.94967, -0.23097},
    {0.97147, -0.22791}, {1.00410, -0.22016}, {1.02743, -0.20851}, {1.04688, -0.18723},
    {1.06070, -0.15929}, {1.07262, -0.12311}, {1.08181, -0.08716}, {1.08750, -0.05992},
    {1.08922, -0.04048}, {1.08976, -0.01121}, {1.08949, 0.02452},  {1.08741, 0.13645},
    {1.06216, 0.13768},  {1.03657, 0.13754},  {1.01055, 0.13976},  {1.01328, -0.03876},
    {1.01344, -0.06228}, {1.01319, -0.07787}, {1.01331, -0.08119}, {1.00762, -0.09090},
    {0.98785, -0.11524}, {0.95161, -0.13427}, {0.94229, -0.13567}, {0.92965, -0.13667},
    {0.91398, -0.13732}, {0.89559, -0.13766}, {0.57075, -0.13463}, {0.54408, -0.13521},
    {0.51888, -0.13614}, {0.52133, -0.91926}, {0.52106, -0.93013}, {0.51430, -1.08399},
    {0.51211, -1.12003}, {0.50963, -1.15539}, {0.50689, -1.18903}, {0.50387, -1.21989},
    {0.50059, -1.24693}, {0.49704, -1.26911}, {0.49323, -1.28537}, {0.48465, -1.31371},
    {0.47466, -1.34563}, {0.46317, -1.37922}, {0.45011, -1.41260}, {0.43538, -1.44388},
    {0.41892, -1.47118}, {0.39962, -1.49502}, {0.37737, -1.51701}, {0.35345, -1.53690},
    {0.32919, -1.55445}, {0.30588, -1.56939}, {0.28488, -1.58148}, {0.26289, -1.59117},
    {0.23687, -1.59923}, {0.20849, -1.60590}, {0.17939, -1.61141}, {0.12566, -1.61990},
    {0.09867, -1.62290}, {0.07386, -1.62387}, {0.02582, -1.62395}, {0.00015, -1.62517},
    {0.00103, -1.65861}, {0.00000, -1.69325}};
// These indices are positions in kSection, so a point added or removed there shifts every later
// one: the O points fill 1 to 51, T 52 to 54, I 55 to 99, then A1 and A2.
constexpr int kOP = 0, kA2 = 101;
constexpr int O(int k) { return k; }
constexpr int T(int k) { return 51 + k; }
// I1 is entry 55 and I45 is entry 99, directly before A1 at 100.
constexpr int I(int k) { return 54 + k; }
constexpr int kA1 = 100;
// Outer shell, flange underside and edge, rim top, rim inner side, dish
// floor, inner shell, pin-hole.
const std::vector<std::array<int, 2>> kSurfaces = {{kOP, O(36)}, {O(36), O(51)}, {O(51), T(3)},
                                                   {T(3), I(4)}, {I(4), I(14)},  {I(14), I(45)},
                                                   {I(45), kA2}};

// Gives the walk parser the index of each name. The three single names and the 51, 3 and 45
// numbered ones cover the 102 entries of kSection once each, so the loop limits have to follow the
// table.
geom::PointNames Names() {
    geom::PointNames n = {{"OP", kOP}, {"A1", kA1}, {"A2", kA2}};
    for (int k = 1; k <= 51; ++k) n["O" + std::to_string(k)] = O(k);
    for (int k = 1; k <= 3; ++k) n["T" + std::to_string(k)] = T(k);
    for (int k = 1; k <= 45; ++k) n["I" + std::to_string(k)] = I(k);
    return n;
}

// The stretch along e2 about the axis.
geom::Affine Frame() {
    // The angle is measured from +x toward +z, so e2 is about (-0.4226, 0, 0.9063). Its y is 0,
    // which leaves all heights as they are in the section.
    const double a = geom::Radians(115);
    const Vec3 e2{std::cos(a), 0, std::sin(a)};
    geom::Affine f;
    // Adds (kStretch - 1) times the outer product of e2 with itself to the matrix, which has to
    // start as the identity. Lengths along e2 grow by 1.07175 and lengths across it do not change.
    // The top left entry, for example, becomes 1 + 0.07175 * 0.1786, about 1.0128. The index on
    // &e2.x reads x, y and z as three consecutive numbers.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) f.m[r][c] += (kStretch - 1) * (&e2.x)[r] * (&e2.x)[c];
    // Keeps the axis in place: a point p goes to L p + axis - L axis, which is the axis itself
    // when p is the axis. The matrix must be complete before this line, since Linear uses it.
    f.t = kAxis - f.Linear(kAxis);
    return f;
}

// The ring I45 lies within 0.0002 of the axis and is stored to five
// decimals, so its seventeen points stand on six positions: the points run
// together between the sectors whose thin triangles (I44.k, I45.k, I45.k+1)
// are drawn, and each such group takes the stored position nearest to the
// middle of its points.
constexpr int kThinSectors[] = {3, 7, 9, 12, 15};
// Each pair is (x, z) in the final, stretched position. The order does not matter for the groups,
// as PoleRing picks by distance.
constexpr std::array<double, 2> kPoleRing[] = {{5.56818, 1.25406}, {5.56821, 1.25395},
                                               {5.56834, 1.25388}, {5.56841, 1.2539},
                                               {5.56847, 1.25411}, {5.56848, 1.25399}};
// The same height as I45 in kSection; the stretch does not alter y, so the two must be changed
// together.
constexpr double kPoleRingY = -1.62517;

// Returns one position for each meridian of I45. The groups are meridians 0-3, 4-7, 8-9, 10-12,
// 13-15 and 16 alone. Within a group the points coincide, so a triangle with two of them would
// have no area. The walk lines agree with this: they join neighbouring I45 points only across
// sectors 3, 7, 9, 12 and 15, as block 42 does with I45.3 and I45.4.
std::array<std::array<float, 3>, kMeridians> PoleRing(const geom::SweptGrid& grid) {
    std::array<std::array<float, 3>, kMeridians> out{};
    int first = 0;
    for (int group = 0; group <= 5; ++group) {
        // Sector k lies between meridians k and k+1, so a thin sector's number is also the last
        // meridian of the group before it: sector 3 ends the first group at 3 and the next one
        // starts at 4. The sixth group has no sector after it and ends at the last meridian.
        const int last = group < 5 ? kThinSectors[group] : kMeridians - 1;
        Vec3 middle;
        // Sums the grid's exact points, not the stored ones, so the choice follows the axis, the
        // stretch and the meridians if these change.
        for (int k = first; k <= last; ++k) middle = middle + grid.Exact(I(45), k);
        // A group holds at least one meridian, so the divisor is never 0; for the last group it is
        // 1 and the middle is the point of meridian 16.
        middle = (1.0 / (last - first + 1)) * middle;
        const auto* nearest = &kPoleRing[0];
        // Compares x and z only, as the height is common to the whole ring. With a strict
        // comparison the earlier entry wins a tie.
        for (const auto& p : kPoleRing)
            if (std::hypot(p[0] - middle.x, p[1] - middle.z) <
                std::hypot((*nearest)[0] - middle.x, (*nearest)[1] - middle.z))
                nearest = &p;
        // Every meridian of the group receives identical floats, so its vertices coincide exactly
        // and leave no crack between blocks that meet there.
        for (int k = first; k <= last; ++k)
            out[k] = {float((*nearest)[0]), float(kPoleRingY), float((*nearest)[1])};
        first = last + 1;
    }
    return out;
}

// The normals A2 carries in each block that sends it: one for every
// sending, or the first and the last.
const std::map<int, std::vector<Vec3>> kPinNormals = {
    {7, {{-0.402697, 0.0277, 0.914914}}},
    {11, {{-0.999172, 0.0310737, 0.0262466}}},
    {16, {{-0.995418, 0.0303397, -0.0906815}}},
    {20, {{0.355449, 0.026764, 0.934313}}},
    {23, {{0.99856, 0.0304104, 0.0441922}}},
    {31, {{0.986673, 0.0307932, 0.159773}}},
    {35, {{0.9617, 0.0314, 0.2722}}},
    {42, {{0.8748, 0.0314, 0.4835}, {0.6883, 0.0265, 0.7250}}},
    {50, {{0.5339, 0.0265, 0.8452}}},
    {55, {{0.3554, 0.0268, 0.9343}}},
    {60, {{0.0734, 0.0238, 0.9970}, {-0.1111, 0.0240, 0.9935}}},
    {65, {{-0.4027, 0.0277, 0.9149}}},
    {68, {{-0.5901, 0.0277, 0.8069}}},
    {71, {{-0.7492, 0.0278, 0.6618}}},
    {73, {{-0.9251, 0.0326, 0.3784}, {-0.9890, 0.0320, 0.1445}}},
};

// The blocks: mode, the meridian of a cut face's block (-1 for the others)
// and the walk line.
enum Mode { kStrip, kList };
// With face at 0 or more, the walk gives bare point names, all on that meridian, and its vertices
// come from FaceVertex. With -1, the walk names its meridians itself, as in O2.15 for point O2 on
// meridian 15.
struct BlockLine {
    Mode mode;
    int face;
    const char* walk;
};
const BlockLine kBlocks[] = {
    {kStrip, 16,
     "I45 A1 I44 O1 I43 O2 I42 O3 I41 O4 I40 O5 I40 O6 I39 O7 I39 O8 I38 O9 I37 O10 I36 O10 "
     "I35 O11 I34 O12 I33 O13 I32 O14 I31 O15 I30 O16 I29 O16 I28 O17 I27 O18 I27 O19 I26 O20 "
     "I25 O20 I24 O21 I23 O21 I22 O22 I21 O22 I20 O22 I19 O22 I18 O22 I17 O23 I16 O23 I15 I13 "
     "I15 I14"},  // 1
    {kStrip, 16, "I4 I2 I4 I3"},  // 2
    {kStrip, 16, "O50 O48 O50 O49"},  // 3
    {kStrip, 16,
     "O47 O48 O47 O50 O47 O51 O46 O51 O45 T1 O44 T1 O43 T2 O42 I2 O42 I4 O42 I5 O41 I6 O40 I7 "
     "O39 I8 O39 I9 O38 I10 O37 I11 O36 I12 O28 I12 O27 I12 O26 I12 O25 I13 O24 O23"},  // 4
    {kStrip, 16, "T2 T3 T2 I1 I2"},  // 5
    {kStrip, 16, "O36 O28 O36 O29 O36 O30 O36 O31 O36 O32 O36 O33 O36 O34 O36 O35"},  // 6
    {kStrip, 16, "A2 OP A2 O1 A2 A1"},  // 7
    {kStrip, -1, "T1.16, O51/T1 M16->M1, O51.0, M1/M0 T1->T2, T3.1, T2.0, T3.0"},  // 8
    {kStrip, -1, "M16/M15 T1->T2, T3.16, T2/T3 M15->M2, T2.1, T3.2, T3.1"},  // 9
    {kStrip, -1, "O2.15, O1.15, O2.15, O1.14, M15/M14 O2->O35"},  // 10
    {kStrip, -1, "I45.14, A1.14, A1.15, A1.14, A2"},  // 11
    {kStrip, -1, "O50.13, O50.14, O49.13, O50/O49 M14->M15"},  // 12
    {kStrip, -1, "M12/M13 O50->O49, O48.12, O49/O48 M13->M15"},  // 13
    {kStrip, -1, "O1.13, OP, O1.13, O1.12, O2.13"},  // 14
    {kList, -1, "O3.12, O2.12, O2.11"},  // 15
    {kStrip, -1, "A1.16, I45.16, A1.16, I45.15, A1.16, A1.15, A1.16, A2"},  // 16
    {kStrip, -1, "O37.16, O36/O37 M16->M1, O36.0, M1/M0 O37->O50, O51.1, O50.0, O51.0"},  // 17
    {kStrip, -1, "M16/M15 O37->O50, O51.16, O50/O51 M15->M2, O50.1, O51.2, O51.1"},  // 18
    {kStrip, 0,
     "I4 I3 I4 I2 O42 I1 O42 T3 O42 T2 O43 T2 O44 T1 O45 T1 O46 O51 O47 O51 O48 O50 O48 "
     "O49"},  // 19
    {kStrip, 0,
     "I4 O42 I4 O41 I5 O41 I6 O40 I7 O39 I8 O38 I9 O38 I10 O37 I11 O36 I12 O35 I12 O34 I12 O33 "
     "I12 O32 I12 O31 I12 O30 I12 O29 I12 O28 I12 O27 I13 O26 I13 O25 I13 O24 I14 O23 I15 O22 "
     "I16 O22 I17 O22 I18 O21 I19 O21 I20 O21 I21 O21 I22 O21 I23 O20 I24 O20 I25 O19 I26 O19 "
     "I27 O18 I28 O17 I28 O16 I29 O15 I30 O15 I31 O14 I32 O13 I33 O12 I34 O11 I35 O10 I36 O9 "
     "I37 O9 I38 O8 I39 O7 I40 O6 I40 O5 I41 O4 I41 O3 I42 O2 I43 O1 I44 OP A1 OP A2"},  // 20
    {kStrip, 0, "I44 A1 I44 I45"},  // 21
    {kStrip, -1, "I3.0, I4.0, I3.0, I4.1, I3.0, I3.1"},  // 22
    {kStrip, -1, "I45.0, A1.0, A1.1, A1.0, A2"},  // 23
    {kStrip, -1,
     "O35.0, O36/O35 M0->M15, O36.16, M15/M16 O35->O1, O1.15, OP, M14/M13 O1->O34, O35.14, "
     "O34/O35 M13->M0"},  // 24
    {kStrip, -1,
     "M0/M1 O34->O1, OP, stair O1.2->O11.13, O11.12, M13/M12 O12->O33, O34.13, O33/O34 "
     "M12->M1"},  // 25
    {kStrip, -1, "T2.1, T2.2, T1.1, T2/T1 M2->M15"},  // 26
    {kList, -1, "O2.11, O2.12, O1.11, O2.11, O1.11, O1.10"},  // 27
    {kStrip, -1, "stair O5.13->O1.9, O1.10, OP, O1.11, O1.12, O2.12, M13/M12 O2->O3, O4.13"},  // 28
    {kList, -1, "O6.12, O5.12, O5.11, O5.11, O5.12, O4.11"},  // 29
    {kStrip, -1, "I44.1, I45.2, I44.1, I44.2"},  // 30
    {kStrip, -1, "I45.1, A1.1, A1.2, A1.1, A2"},  // 31
    {kStrip, -1,
     "M1/M2 O33->O2, O1.1, O2.2, stair O1.2->O11.12, O11.11, M12/M11 O12->O32, O33.12, O32/O33 "
     "M11->M2"},  // 32
    {kStrip, -1, "M1/M2 O50->O38, O37.1, O38/O37 M2->M15"},  // 33
    {kList, -1,
     "O5.11, O4.11, O4.10, O4.10, O4.11, O3.10, O4.10, O3.10, O3.9, O3.9, O3.10, O2.9, O3.9, "
     "O2.9, O2.8"},  // 34
    {kStrip, -1, "I45.2, A1.2, A1.3, A1.2, A2"},  // 35
    {kList, -1, "O3.2, O3.3, O2.2"},  // 36
    {kStrip, -1,
     "M2/M3 O32->O4, O3.2, O4.3, stair O3.3->O11.11, O11.10, M11/M10 O12->O31, O32.11, O31/O32 "
     "M10->M3"},  // 37
    {kStrip, -1, "M2/M3 O50->O39, O38.2, O39/O38 M3->M15"},  // 38
    {kList, -1, "O2.8, O2.9, O1.8, O2.8, O1.8, O1.7"},  // 39
    {kStrip, -1,
     "stair O8.13->O1.6, O1.7, OP, stair O1.8->O5.13, O5.12, O6.13, O6.12, O7.13"},  // 40
    {kList, -1, "O9.12, O8.12, O8.11"},  // 41
    {kStrip, -1, "A1.3, A2, A1.3, A1.4, I45.3, A1.4, I45.4, A1.4, A1.5, A1.4, A2"},  // 42
    {kList, -1, "O5.3, O5.4, O4.3"},  // 43
    {kStrip, -1,
     "M3/M4 O31->O6, O5.3, O6.4, stair O5.4->O11.10, O11.9, M10/M9 O12->O30, O31.10, O30/O31 "
     "M9->M4"},  // 44
    {kStrip, -1, "M3/M4 O50->O40, O39.3, O40/O39 M4->M15"},  // 45
    {kList, -1, "O8.11, O8.12, O7.11, O8.11, O7.11, O7.10, O7.4, O7.5, O6.4"},  // 46
    {kStrip, -1,
     "M4/M5 O30->O8, O7.4, O8.5, stair O7.5->O11.9, O11.8, M9/M8 O12->O29, O30.9, O29/O30 "
     "M8->M5"},  // 47
    {kStrip, -1, "M4/M5 O50->O41, O40.4, O41/O40 M5->M15"},  // 48
    {kList, -1, "O7.10, O7.11, O6.10, O7.10, O6.10, O6.9"},  // 49
    {kStrip, -1, "I45.5, A1.5, A1.6, A1.5, A2"},  // 50
    {kList, -1, "O9.5, O9.6, O8.5"},  // 51
    {kStrip, -1,
     "M5/M6 O29->O10, O9.5, O10.6, stair O9.6->O11.8, O11.7, M8/M7 O12->O28, O29.8, O28/O29 "
     "M7->M6"},  // 52
    {kStrip, -1, "M5/M6 O50->O42, O41.5, O42/O41 M6->M15"},  // 53
    {kList, -1, "O6.9, O6.10, O5.9, O6.9, O5.9, O5.8"},  // 54
    {kStrip, -1, "I45.6, A1.6, A1.7, A1.6, A2"},  // 55
    {kList, -1, "O11.6, O11.7, O10.6"},  // 56
    {kStrip, -1, "O12.7, O11.7, O12.7, O11.6, M7/M6 O12->O28"},  // 57
    {kStrip, -1, "M6/M7 O50->O43, O42.6, O43/O42 M7->M15"},  // 58
    {kList, -1, "O5.8, O5.9, O4.8"},  // 59
    {kStrip, -1, "A1.7, A2, A1.7, A1.8, I45.7, A1.8, I45.8, A1.8, A1.9, A1.8, A2"},  // 60
    {kStrip, -1, "M7/M8 O50->O44, O43.7, O44/O43 M8->M15"},  // 61
    {kList, -1, "O5.8, O4.8, O4.7"},  // 62
    {kStrip, -1, "M8/M9 O50->O45, O44.8, O45/O44 M9->M15"},  // 63
    {kList, -1, "O4.7, O4.8, O3.7"},  // 64
    {kStrip, -1, "A1.9, A2, A1.9, A1.10"},  // 65
    {kStrip, -1, "M9/M10 O50->O46, O45.9, O46/O45 M10->M15"},  // 66
    {kList, -1, "O4.7, O3.7, O3.6, O3.6, O3.7, O2.6"},  // 67
    {kStrip, -1, "I45.10, A1.10, A1.11, A1.10, A2"},  // 68
    {kStrip, -1, "M10/M11 O50->O47, O46.10, O47/O46 M11->M15"},  // 69
    {kStrip, -1, "I44.11, I45.12, I44.11, I44.12"},  // 70
    {kStrip, -1, "I45.11, A1.11, A1.12, A1.11, A2"},  // 71
    {kStrip, -1, "M11/M12 O50->O48, O47.11, O48/O47 M12->M15"},  // 72
    {kStrip, -1, "A1.12, A2, A1.12, A1.13, I45.12, A1.13, I45.13, A1.13, A1.14, A1.13, A2"},  // 73
    {kStrip, -1,
     "stair O11.13->O1.3, O1.4, OP, stair O1.5->O8.13, O8.12, O9.13, O9.12, O10.13"},  // 74
    {kList, -1, "O2.5, O1.5, O1.4, O2.5, O2.6, O1.5, O3.6, O2.6, O2.5"},  // 75
    {kList, -1, "I43.8, I43.9, I42.8"},  // 76
    {kStrip, -1,
     "I44.10, I45.11, I44.10, I44.11, I44.10, I43.10, stair I43.9->I40.7, I41.7, I40.6, M7/M6 "
     "I41->I44, I44.7, I45.7, I44.7, I45.8, M7/M8 I44->I42, I41.7"},  // 77
    {kStrip, -1, "I45.9, A1.9, I45.9, A1.10, I45.9, I45.10"},  // 78
    {kStrip, -1, "I13.8, I13.9, I12.8, I13/I12 M9->M15"},  // 79
    {kStrip, -1, "M7/M8 I13->I12, I11.7, I12/I11 M8->M15"},  // 80
    {kList, -1, "I40.6, I40.7, I39.6"},  // 81
    {kStrip, -1, "M6/M7 I13->I11, I10.6, I11/I10 M7->M15"},  // 82
    {kStrip, -1,
     "I44.5, I45.6, M5/M6 I44->I39, I39.5, I38.5, I39.5, I38.4, M5/M4 I39->I43, I44.5"},  // 83
    {kStrip, -1, "M5/M6 I13->I10, I9.5, I10/I9 M6->M15"},  // 84
    {kList, -1, "I38.4, I38.5, I37.4"},  // 85
    {kStrip, -1, "M4/M5 I13->I9, I8.4, I9/I8 M5->M15"},  // 86
    {kStrip, -1, "I44.3, I45.3, I44.3, I45.4, I44.4"},  // 87
    {kStrip, -1, "M3/M4 I43->I37, I36.3, I37.4, I36.4, stair I37.4->I44.12"},  // 88
    {kList, -1, "I36.3, I36.4, I35.3"},  // 89
    {kStrip, -1, "M3/M4 I13->I8, I7.3, I8/I7 M4->M15"},  // 90
    {kStrip, -1, "I45.3, I44.3, I45.3, I44.2"},  // 91
    {kStrip, -1,
     "M2/M3 I43->I35, I34.2, I35.3, I34.3, stair I35.3->I44.13, I44.12, I45.13, I44.12, "
     "I45.12"},  // 92
    {kList, -1, "I34.2, I34.3, I33.2"},  // 93
    {kStrip, -1, "M2/M3 I13->I7, I6.2, I7/I6 M3->M15"},  // 94
    {kStrip, -1, "I3.2, I3.3, I2.2, I3/I2 M3->M15"},  // 95
    {kStrip, -1, "M1/M2 I43->I33, I32.1, I33.2, I32.2, stair I33.2->I44.14, I44.13, I45.14"},  // 96
    {kStrip, -1, "I43.1, I44/I43 M1->M4, I44.4, I44.5, I44.4, I45.5"},  // 97
    {kList, -1, "I32.1, I32.2, I31.1"},  // 98
    {kStrip, -1, "M1/M2 I13->I6, I5.1, I6/I5 M2->M15"},  // 99
    {kStrip, -1, "M1/M2 I3->I2, I1.1, I2/I1 M2->M15"},  // 100
    {kStrip, -1,
     "M16/M15 I15->I44, I45.16, I44.15, I45.15, I44.15, stair I44.14->I31.2, M1/M2 I31->I16, "
     "I15.1, I16/I15 M2->M15"},  // 101
    {kStrip, -1, "I15.16, I14/I15 M16->M1, I14.0, M1/M0 I15->I44, I44.1, I45.1"},  // 102
    {kStrip, -1, "M16/M15 I5->I13, I14.16, I13/I14 M15->M2, I13.1, I14.2, I14.1"},  // 103
    {kStrip, -1, "I5.16, I4/I5 M16->M1, I4.0, M1/M0 I5->I13, I14.1, I13.0, I14.0"},  // 104
    {kStrip, -1, "I17.15, I16/I17 M15->M3, I16.2, M3/M2 I17->I31, stair I31.3->I44.15"},  // 105
    {kStrip, -1, "I18.15, I17/I18 M15->M4, I17.3, M4/M3 I18->I31, stair I31.4->I43.15"},  // 106
    {kStrip, -1, "I19.15, I18/I19 M15->M5, I18.4, M5/M4 I19->I31, stair I31.5->I42.15"},  // 107
    {kStrip, -1, "I20.15, I19/I20 M15->M6, I19.5, M6/M5 I20->I31, stair I31.6->I41.15"},  // 108
    {kStrip, -1, "I21.15, I20/I21 M15->M7, I20.6, M7/M6 I21->I31, stair I31.7->I40.15"},  // 109
    {kStrip, -1, "I22.15, I21/I22 M15->M8, I21.7, M8/M7 I22->I31, stair I31.8->I39.15"},  // 110
    {kStrip, -1, "I23.15, I22/I23 M15->M9, I22.8, M9/M8 I23->I31, stair I31.9->I38.15"},  // 111
    {kStrip, -1, "I24.15, I23/I24 M15->M10, I23.9, M10/M9 I24->I31, stair I31.10->I37.15"},  // 112
    {kStrip, -1,
     "I25.15, I24/I25 M15->M11, I24.10, M11/M10 I25->I31, stair I31.11->I36.15"},  // 113
    {kStrip, -1,
     "I26.15, I25/I26 M15->M12, I25.11, M12/M11 I26->I31, stair I31.12->I35.15"},  // 114
    {kStrip, -1,
     "I27.15, I26/I27 M15->M13, I26.12, M13/M12 I27->I31, stair I31.13->I34.15"},  // 115
    {kStrip, -1,
     "I28.15, I27/I28 M15->M14, I27.13, M14/M13 I28->I31, stair I31.14->I33.15"},  // 116
    {kStrip, -1, "I29.15, I28.15, I29.15, I28.14, M15/M14 I29->I31, I32.15"},  // 117
    {kStrip, -1, "M16/M15 I1->I3, I4.16, I3/I4 M15->M2, I3.1, I4.2, I4.1"},  // 118
    {kStrip, -1, "I1.16, T3/I1 M16->M1, T3.0, M1/M0 I1->I2, I3.1, I2.0, I3.0"},  // 119
    {kStrip, -1,
     "I44.9, I45.10, I44.9, I44.10, I44.9, I43.9, I44.9, I43.8, I44.9, I44.8, I44.9, I45.9, "
     "I45.10"},  // 120
};
// Material goes by block number alone, not by surface: blocks 22, 30 and 70 lie on inner points
// and are still turquoise, while block 78 on the pin-hole is white. Moving a block across this
// limit changes its colour.
constexpr int kFirstWhite = 76;

// Makes one primitive for each block, in the order of kBlocks. Positions and normals come from the
// grid first and are then overwritten for I45 and A2, so those two steps have to follow the
// lookup.
ModelMesh Build(const geom::SweptGrid& grid) {
    const geom::PointNames names = Names();
    const auto pole_ring = PoleRing(grid);
    std::vector<MeshPrimitive> turquoise, white;
    // The limit is the number of entries in kBlocks and has to be changed with it.
    for (int b = 1; b <= 120; ++b) {
        const BlockLine& line = kBlocks[b - 1];
        const geom::Walk walk = geom::ParseWalkLine(line.walk, names, line.face);
        const auto pins = kPinNormals.find(b);
        // Counts the A2 normals used so far and starts again with each block.
        size_t pin = 0;
        // A ring where two surfaces meet needs a normal for each side, so the surface is found
        // from the whole walk and not from a single point. Block 24 walks O1 to O36 and falls in
        // the first surface, block 17 walks O36 to O51 and falls in the second, and O36 takes a
        // different band in each. A cut face crosses several surfaces and skips the search; its 0
        // is not used.
        const int last = line.face >= 0 ? 0 : geom::RunHolding(kSurfaces, walk)[1];
        MeshPrimitive block{line.mode == kList ? GLenum(GL_TRIANGLES) : GLenum(GL_TRIANGLE_STRIP),
                            {}};
        for (const Node& n : walk) {
            MeshVertex v = line.face >= 0 ? grid.FaceVertex(n.i, n.k, 0, 0)
                                          : grid.Vertex(n.i, n.k, geom::RunBand(n.i, last), 0, 0);
            // Replaces the position only; the normal stays that of the grid. It applies to the cut
            // faces too, so that they meet the shell and the pin-hole at the same points on
            // meridians 0 and 16.
            if (n.i == I(45)) std::copy(pole_ring[n.k].begin(), pole_ring[n.k].end(), v.pos);
            // A2 lies on the axis, where all meridians meet in one point, so its normal depends on
            // the block that sends it. In a block without an entry it would keep the grid's
            // normal.
            if (n.i == kA2 && pins != kPinNormals.end()) {
                const auto& given = pins->second;
                // Stops the program before reading past the end when a walk sends A2 more often
                // than the block has normals. A single normal has no such limit: block 7 sends A2
                // three times with the same one.
                if (given.size() > 1 && pin >= given.size()) {
                    std::fprintf(stderr, "flanged cup: block %d sends A2 too often\n", b);
                    std::abort();
                }
                // This n hides the walk node of the same name up to the end of the block. With two
                // normals the counter moves on at each sending, so block 42 uses the first at its
                // first A2 and the second at its last.
                const Vec3 n = given.size() == 1 ? given[0] : given[pin++];
                // Some table values have only four decimals and are not quite of unit length:
                // block 35's is about 0.99997 long. They are therefore normalised before rounding.
                const auto stored = geom::Round6(geom::Normalized(n));
                std::copy(stored.begin(), stored.end(), v.normal);
            }
            block.vertices.push_back(v);
        }
        (b < kFirstWhite ? turquoise : white).push_back(std::move(block));
    }
    const MeshMaterial kTurquoise{15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
    const MeshMaterial kWhite{15, 1, 1, 1, 0.35f, 0.35f, 0.35f};
    // The lists are moved out, so this must come after the last block. As the split is at a single
    // number, turquoise followed by white still gives the blocks in the order 1 to 120.
    return {false, {{kTurquoise, std::move(turquoise)}, {kWhite, std::move(white)}}};
}

}  // namespace

// Built at the first call and shared by reference afterwards. It reads kSection, which is filled
// during start-up, so it must not be called from another file's static initialisers. The six rings
// listed are the inner ends of the seven entries of kSurfaces; both lists must name the same
// points, or the bands Build asks for will not match the grid. The azimuths run from 160 to 385
// degrees, which leaves 25 to 160 open.
const geom::SweptGrid& RightCupGrid() {
    static const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, kSection),
                                       geom::AzimuthMeridians(kAxis, 160, 14.0625, kMeridians),
                                       {O(36), O(51), T(3), I(4), I(14), I(45)}},
                                      Frame());
    return grid;
}

// The first call builds the grid as well, through RightCupGrid, and later calls return the same
// mesh. The start-up rule of RightCupGrid holds here too, as Build also reads kPinNormals.
const ModelMesh& RightCup() {
    static const ModelMesh mesh = Build(RightCupGrid());
    return mesh;
}

}  // namespace orven::scenes
