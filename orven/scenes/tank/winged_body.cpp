#include "winged_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../geom/crease_normals.h"
#include "../geom/strip.h"
#include "../geom/vec.h"
#include "../geom/vertex.h"

namespace orven::scenes::tank {
namespace {

using geom::Vec3;
using Tri = std::array<int, 3>;

// The runs in drawing order.
enum Run { kPlate, kFin, kTail, kBody, kWingTops, kBelly, kBellInner, kBellOuter, kBellMounts };
constexpr int kRuns = 9;

// Greys from white down by one 255th a run, skipping 254, as six-digit
// decimals (247/255 is written 0.968628).
constexpr float kGrey[kRuns] = {1,         0.992157f, 0.988235f, 0.984314f, 0.980392f,
                                0.976471f, 0.972549f, 0.968628f, 0.964706f};

// The normals: faces taken on the body stretched along y by this factor,
// smoothed across edges whose faces meet within this angle.
constexpr double kStretch = 1.0511;
constexpr double kCreaseDegrees = 40;

// Points are authored on the right (+x) and mirrored in x = 0 for the left.
struct Pair {
    int left = -1, right = -1;
};

class Builder {
  public:
    // A point on the plane of symmetry, or as it stands.
    int Add(Vec3 p) {
        points_.push_back({geom::Round6(p.x), geom::Round6(p.y), geom::Round6(p.z)});
        return static_cast<int>(points_.size()) - 1;
    }
    Pair AddPair(Vec3 right) {
        const int r = Add(right);
        const int l = Add({-points_[r].x, points_[r].y, points_[r].z});
        return {l, r};
    }
    const Vec3& At(int i) const { return points_[i]; }

    void Put(Run run, int a, int b, int c) { runs_[run].push_back({a, b, c}); }
    // The triangle on both sides: as given with right points, then mirrored.
    void PutPair(Run run, Pair a, Pair b, Pair c) {
        Put(run, a.right, b.right, c.right);
        Put(run, a.left, c.left, b.left);
    }

    // Triangles joining two rows of points that run the same way, each step
    // taking the shorter diagonal.
    void Zip(Run run, const std::vector<int>& u, const std::vector<int>& v) {
        size_t i = 0, j = 0;
        while (i + 1 < u.size() || j + 1 < v.size()) {
            const bool along_v = i + 1 == u.size() ||
                                 (j + 1 < v.size() && geom::Length(At(u[i]) - At(v[j + 1])) <
                                                          geom::Length(At(u[i + 1]) - At(v[j])));
            if (along_v) {
                Put(run, u[i], v[j], v[j + 1]);
                ++j;
            } else {
                Put(run, u[i], v[j], u[i + 1]);
                ++i;
            }
        }
    }

    // Moves the triangle with these corners to the front of its run.
    void Lead(Run run, int a, int b, int c) {
        auto& tris = runs_[run];
        for (size_t i = 0; i < tris.size(); ++i) {
            if (std::set<int>(tris[i].begin(), tris[i].end()) == std::set<int>{a, b, c}) {
                const Tri t = tris[i];
                tris.erase(tris.begin() + i);
                tris.insert(tris.begin(), t);
                return;
            }
        }
    }

    ModelMesh Finish(int seed_run, int seed_triangle);

  private:
    void Orient(int seed_run, int seed_triangle);

    std::vector<Vec3> points_;
    std::vector<Tri> runs_[kRuns];
};

// Turns every triangle to agree with its neighbours across shared edges,
// starting from the seed, whose winding faces out; a triangle turns by
// swapping its last two corners, so its first corner stays first.
void Builder::Orient(int seed_run, int seed_triangle) {
    std::map<std::pair<int, int>, std::vector<Tri*>> edges;
    for (auto& run : runs_)
        for (Tri& t : run)
            for (int k = 0; k < 3; ++k) edges[std::minmax(t[k], t[(k + 1) % 3])].push_back(&t);
    std::set<Tri*> done;
    std::deque<Tri*> queue = {&runs_[seed_run][seed_triangle]};
    done.insert(queue.front());
    while (!queue.empty()) {
        const Tri& t = *queue.front();
        queue.pop_front();
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            for (Tri* n : edges[std::minmax(a, b)]) {
                if (done.count(n)) continue;
                // The neighbour must run along the edge from b to a.
                bool forward = false;
                for (int m = 0; m < 3; ++m) forward |= (*n)[m] == a && (*n)[(m + 1) % 3] == b;
                if (forward) std::swap((*n)[1], (*n)[2]);
                done.insert(n);
                queue.push_back(n);
            }
        }
    }
    size_t total = 0;
    for (const auto& run : runs_) total += run.size();
    if (done.size() != total) {
        // A fault of the authored tables: the surface falls apart.
        std::fprintf(stderr, "winged body: %zu of %zu triangles connected\n", done.size(), total);
        std::abort();
    }
}

ModelMesh Builder::Finish(int seed_run, int seed_triangle) {
    Orient(seed_run, seed_triangle);
    std::vector<std::array<Vec3, 3>> all;
    for (const auto& run : runs_)
        for (const Tri& t : run) all.push_back({At(t[0]), At(t[1]), At(t[2])});
    const auto normals = geom::CreaseNormals(all, kCreaseDegrees, kStretch);
    ModelMesh mesh{true, {}};
    size_t n = 0;
    for (int r = 0; r < kRuns; ++r) {
        std::vector<geom::Tri> tris;
        for (size_t i = 0; i < runs_[r].size(); ++i, ++n) {
            geom::Tri t;
            MeshVertex* corner[3] = {&t.a, &t.b, &t.c};
            for (int c = 0; c < 3; ++c) *corner[c] = geom::MakeVertex(normals[n][c], all[n][c]);
            tris.push_back(t);
        }
        const float g = kGrey[r];
        mesh.runs.push_back({{15, g, g, g, 1, 1, 1}, {geom::List(tris)}});
    }
    return mesh;
}

// A row across the body from its left lower edge over the back to its right
// lower edge, from the right half listed from the middle outward.
std::vector<int> Row(const std::vector<Pair>& right_half) {
    std::vector<int> row;
    for (auto it = right_half.rbegin(); it != right_half.rend(); ++it) row.push_back(it->left);
    for (const Pair& p : right_half) row.push_back(p.right);
    return row;
}

// The right half of a cross-section: `lead`, then points (x, z) at height y,
// then `end` unless it is empty (-1).
std::vector<Pair> Section(Builder& b, std::vector<Pair> lead, double y,
                          std::initializer_list<std::array<double, 2>> xz, Pair end) {
    for (const auto& [x, z] : xz) lead.push_back(b.AddPair({x, y, z}));
    if (end.right >= 0) lead.push_back(end);
    return lead;
}

// --- the bells ------------------------------------------------------------------

// Rings of a bell: distance from the exit plane along the axis, and the
// distance of the six corners from the axis.
struct BellRing {
    double h, r;
};
constexpr BellRing kOuter[] = {{0, 0.436}, {0.3728, 0.3914}, {0.6851, 0.3077}, {0.9341, 0.1732}};
constexpr BellRing kInner[] = {{0, 0.3535}, {0.2778, 0.3203}, {0.5402, 0.196}};
constexpr double kInnerClosing = 0.6856;
constexpr BellRing kMount[] = {{0.9515, 0.319}, {1.1115, 0.5054}};  // after the throat

struct Bell {
    std::array<int, 6> outer[4], inner[3], mount[2];
    int closing;
};

// A bell from its exit centre and the tilt of its axis from +y toward +z;
// corner j at 60 j degrees from +x, toward +z for j = 1, 2.
Bell MakeBell(Builder& b, Vec3 exit, double tilt_degrees) {
    const double t = geom::Radians(tilt_degrees);
    const Vec3 axis{0, std::cos(t), std::sin(t)}, across{0, -std::sin(t), std::cos(t)};
    auto ring = [&](const BellRing& r) {
        std::array<int, 6> out;
        for (int j = 0; j < 6; ++j) {
            const double a = geom::Radians(60.0 * j);
            out[j] = b.Add(exit + r.h * axis +
                           r.r * (std::cos(a) * Vec3{1, 0, 0} + std::sin(a) * across));
        }
        return out;
    };
    Bell bell;
    for (int i = 0; i < 4; ++i) bell.outer[i] = ring(kOuter[i]);
    for (int i = 0; i < 3; ++i) bell.inner[i] = ring(kInner[i]);
    for (int i = 0; i < 2; ++i) bell.mount[i] = ring(kMount[i]);
    bell.closing = b.Add(exit + kInnerClosing * axis);
    return bell;
}

// The left bell: the right one mirrored, corner j becoming corner 3 - j.
Bell MirrorBell(Builder& b, const Bell& right) {
    auto ring = [&](const std::array<int, 6>& r) {
        std::array<int, 6> out;
        for (int j = 0; j < 6; ++j) {
            const Vec3 p = b.At(r[(9 - j) % 6]);
            out[j] = b.Add({-p.x, p.y, p.z});
        }
        return out;
    };
    Bell bell;
    for (int i = 0; i < 4; ++i) bell.outer[i] = ring(right.outer[i]);
    for (int i = 0; i < 3; ++i) bell.inner[i] = ring(right.inner[i]);
    for (int i = 0; i < 2; ++i) bell.mount[i] = ring(right.mount[i]);
    const Vec3 c = b.At(right.closing);
    bell.closing = b.Add({-c.x, c.y, c.z});
    return bell;
}

// The 12 triangles of a band between two rings, sides from `first` on;
// split along lower j - upper j+1, or along upper j - lower j+1.
void BellBand(Builder& b, Run run, const std::array<int, 6>& lower, const std::array<int, 6>& upper,
              int first, bool upper_first) {
    for (int k = 0; k < 6; ++k) {
        const int j = (first + k) % 6, n = (j + 1) % 6;
        if (upper_first) {
            b.Put(run, upper[j], lower[j], lower[n]);
            b.Put(run, upper[j], lower[n], upper[n]);
        } else {
            b.Put(run, lower[j], upper[j], upper[n]);
            b.Put(run, lower[j], upper[n], lower[n]);
        }
    }
}

ModelMesh Build() {
    Builder b;

    // Belly outline (right half, from the nose tip) and its inner points.
    const int nose_tip = b.Add({1.03279e-05, 4.23016, -0.394955});
    const Pair n1 = b.AddPair({0.404054, 3.68228, -0.330594});
    const Pair n2 = b.AddPair({0.694994, 3.1344, -0.266234});
    const Pair root_front = b.AddPair({1.0015, 1.70519, -0.0705059});
    const Pair le1 = b.AddPair({1.99298, -3.21989, 0.0489554});
    const Pair le2 = b.AddPair({2.48371, -3.85921, 0.0359648});
    const Pair le3 = b.AddPair({4.34049, -5.63143, -0.0665644});
    const Pair le4 = b.AddPair({4.5568, -6.08878, -0.0926056});
    const Pair tip_front = b.AddPair({4.689, -6.68332, -0.0755616});
    const Pair tip_rear = b.AddPair({4.689, -7.25121, -0.0615629});
    const Pair trailing = b.AddPair({1.30485, -7.82289, 0.245896});
    const Pair rear_edge = b.AddPair({1.10164, -8.89956, 0.0926634});
    const Pair under_front = b.AddPair({1.08162, -4.21081, 0.30767});
    const Pair under_rear = b.AddPair({1.08161, -5.90107, 0.337741});

    // Wing roots on the body, and two points inside each wing top.
    const Pair root_mid = b.AddPair({1.08162, -4.21081, -0.378546});
    const Pair root_rear = b.AddPair({1.08161, -5.90107, -0.133965});
    const Pair wing_tip_inner = b.AddPair({4.34049, -6.62142, -0.137653});
    const Pair wing_inner = b.AddPair({2.4, -5.2, -0.27});

    // Body cross-sections, right half from the middle of the back outward
    // and down to the lower edge: points of other parts, then the section's
    // own at its height, then its lower end. The plate's front and rear rows
    // lead sections 3 and 4, the fin's root sections 7 and 8; sections 3 and
    // 5 stop short of the lower edge.
    const std::vector<Pair> plate_front = {b.AddPair({0.148137, 2.2465, -1.70}),
                                           b.AddPair({0.471635, 2.14, -1.64}),
                                           b.AddPair({0.68272, 1.96, -1.58278})};
    const std::vector<Pair> plate_rear = {b.AddPair({0.148137, 1.6164, -1.82812}),
                                          b.AddPair({0.491882, 1.64, -1.77}),
                                          b.AddPair({0.68272, 1.70, -1.68})};
    const Pair fin_front = b.AddPair({0.119907, -5.98394, -2.01382});
    const Pair fin_rear = b.AddPair({0.131094, -7.82093, -2.21077});
    const auto s1 = Section(b, {}, 3.68228, {{0.10, -0.80}, {0.24, -0.74}, {0.35, -0.56}}, n1);
    const auto s2 =
        Section(b, {}, 3.1344,
                {{0.10, -1.20}, {0.28, -1.15}, {0.45, -1.02}, {0.58, -0.82}, {0.67, -0.56}}, n2);
    const auto s3 = Section(b, plate_front, 2.04,
                            {{0.84, -1.36}, {0.95, -1.05}, {1.00, -0.70}, {0.98, -0.35}}, {});
    const auto s4 =
        Section(b, plate_rear, 1.70506,
                {{0.86, -1.50}, {0.98, -1.22}, {1.04, -0.88}, {1.05, -0.48}}, root_front);
    const auto s5 = Section(b, {}, 1.37153,
                            {{0.15, -1.86},
                             {0.40, -1.83},
                             {0.653532, -1.77054},
                             {0.86, -1.60},
                             {0.99, -1.32},
                             {1.06, -0.96},
                             {1.08, -0.52}},
                            {});
    const auto s6 = Section(b, {}, -4.21038,
                            {{0.13, -1.95},
                             {0.38, -1.93},
                             {0.622445, -1.87187},
                             {0.876455, -1.70288},
                             {1.02, -1.42},
                             {1.08, -1.08},
                             {1.09, -0.72}},
                            root_mid);
    const auto s7 = Section(
        b, {fin_front}, -5.98394,
        {{0.38, -2.03}, {0.64, -2.00}, {0.88, -1.84}, {1.04, -1.56}, {1.09, -1.20}, {1.10, -0.66}},
        root_rear);
    const auto s8 = Section(b, {fin_rear}, -7.82289,
                            {{0.5398, -2.33296},
                             {0.8753, -2.4171},
                             {1.15071, -2.27788},
                             {1.42, -1.85},
                             {1.51226, -1.20},
                             {1.51226, -0.45}},
                            trailing);

    // Fin: its leading edge, the tail point under its root and its tip face.
    const Pair fin_lead = b.AddPair({0.0408675, -6.00566, -2.29409});
    const int fin_tail = b.Add({0, -8.54589, -2.68287});
    const Pair fin_tip_front = b.AddPair({0.0120246, -8.72015, -5.17926});
    const Pair fin_tip_mid = b.AddPair({0.0635088, -9.36042, -5.17926});
    const int fin_tip_rear = b.Add({-1.30753e-05, -9.76984, -5.17926});

    // Flap: the front edge of its top on the rear face.
    const Pair flap_front = b.AddPair({1.25, -7.96, -0.02});

    // Bells: middle, then right, and the left mirrored from the right. The
    // side bells' exits are placed by their lowest corners.
    const Bell middle = MakeBell(b, {0, -8.9320, -1.6525}, -0.10);
    const Bell right_bell = MakeBell(b, {0.5636, -9.00528, -0.70497}, 8.38);
    const Bell left_bell = MirrorBell(b, right_bell);
    const Bell* bells[] = {&middle, &left_bell, &right_bell};

    // --- run 1: the plate fills the opening between the plate rows.
    b.Zip(kPlate, Row(plate_front), Row(plate_rear));

    // --- run 2: the fin, its left root triangle first.
    const Pair tail_point{fin_tail, fin_tail}, fin_tip_back{fin_tip_rear, fin_tip_rear};
    b.Put(kFin, fin_front.left, fin_lead.left, fin_rear.left);
    b.Put(kFin, fin_front.right, fin_lead.right, fin_rear.right);
    b.PutPair(kFin, fin_lead, fin_tip_front, fin_rear);
    b.PutPair(kFin, fin_tip_front, tail_point, fin_rear);
    b.PutPair(kFin, fin_tip_front, fin_tip_mid, tail_point);
    b.PutPair(kFin, fin_tip_mid, fin_tip_back, tail_point);
    b.Put(kFin, fin_front.left, fin_front.right, fin_lead.right);  // leading edge
    b.Put(kFin, fin_front.left, fin_lead.right, fin_lead.left);
    b.Put(kFin, fin_lead.left, fin_lead.right, fin_tip_front.right);
    b.Put(kFin, fin_lead.left, fin_tip_front.right, fin_tip_front.left);
    b.Put(kFin, fin_tip_front.left, fin_tip_front.right, fin_tip_mid.right);  // tip face
    b.Put(kFin, fin_tip_front.left, fin_tip_mid.right, fin_tip_mid.left);
    b.Put(kFin, fin_tip_mid.left, fin_tip_mid.right, fin_tip_rear);

    // --- run 3: the tail piece. The rear face closes the body's rear
    // section around the three bell mounts' rims (a triangulation of that
    // face with its three holes), down to the front edge of the flap's top.
    std::map<std::string, int> at;
    auto name = [&](const char* n, const Pair& p) {
        at[std::string(n) + "L"] = p.left;
        at[std::string(n) + "R"] = p.right;
    };
    name("FinRear", fin_rear);
    name("TE", trailing);
    name("Flap", flap_front);
    for (int q = 2; q <= 7; ++q) name(("Q" + std::to_string(q)).c_str(), s8[q - 1]);
    for (int j = 0; j < 6; ++j) {
        const std::string angle = std::to_string(60 * j);
        at["M" + angle] = middle.mount[1][j];
        at["SR" + angle] = right_bell.mount[1][j];
        at["SL" + angle] = left_bell.mount[1][j];
    }
    static const char* const kRearFace[][3] = {
        {"Q2R", "Q3R", "Q4R"},        {"FlapL", "SL120", "SL180"}, {"M240", "FinRearL", "Q2L"},
        {"M180", "M240", "Q2L"},      {"M180", "Q2L", "Q3L"},      {"M180", "Q3L", "Q4L"},
        {"M180", "Q4L", "Q5L"},       {"M180", "Q5L", "Q6L"},      {"M180", "Q6L", "Q7L"},
        {"Q5R", "Q4R", "Q2R"},        {"Q6R", "Q5R", "Q2R"},       {"FinRearR", "FinRearL", "M240"},
        {"FinRearR", "M240", "M300"}, {"Q2R", "FinRearR", "M300"}, {"Q2R", "M300", "M0"},
        {"Q6R", "Q2R", "M0"},         {"Q7R", "Q6R", "M0"},        {"Q7L", "TEL", "FlapL"},
        {"Q7L", "FlapL", "SL180"},    {"Q7L", "SL180", "SL240"},   {"FlapR", "TER", "Q7R"},
        {"M180", "Q7L", "SL240"},     {"M120", "M180", "SL240"},   {"M120", "SL240", "SL300"},
        {"M60", "M120", "SL300"},     {"M60", "SL300", "SL0"},     {"SL0", "SR180", "SR240"},
        {"M60", "SL0", "SR240"},      {"M60", "SR240", "SR300"},   {"M0", "M60", "SR300"},
        {"Q7R", "M0", "SR300"},       {"Q7R", "SR300", "SR0"},     {"FlapR", "Q7R", "SR0"},
        {"FlapR", "SR0", "SR60"},     {"SR120", "SR180", "SL0"},   {"SR120", "SL0", "SL60"},
        {"FlapR", "SR60", "SR120"},   {"SL60", "SL120", "FlapL"},  {"SL60", "FlapL", "FlapR"},
        {"SR120", "SL60", "FlapR"},
    };
    for (const auto& t : kRearFace) b.Put(kTail, at.at(t[0]), at.at(t[1]), at.at(t[2]));
    b.Put(kTail, flap_front.left, flap_front.right, rear_edge.right);  // flap top
    b.Put(kTail, flap_front.left, rear_edge.right, rear_edge.left);
    b.PutPair(kTail, trailing, rear_edge, flap_front);  // flap sides
    b.Put(kTail, fin_rear.left, fin_rear.right, fin_tail);  // under the fin's root

    // --- run 4: the body, section to section from the nose tip back.
    const auto r1 = Row(s1), r2 = Row(s2), r3 = Row(s3), r4 = Row(s4);
    const auto r5 = Row(s5), r6 = Row(s6), r7 = Row(s7), r8 = Row(s8);
    auto part = [](const std::vector<int>& row, size_t from, size_t to) {
        return std::vector<int>(row.begin() + from, row.begin() + to + 1);
    };
    for (size_t k = 0; k + 1 < r1.size(); ++k) b.Put(kBody, nose_tip, r1[k], r1[k + 1]);
    b.Zip(kBody, r1, r2);
    b.Zip(kBody, r2, r3);
    b.Zip(kBody, part(r3, 0, 4), part(r4, 0, 5));  // beside the plate
    b.Zip(kBody, part(r3, 9, 13), part(r4, 10, 15));
    b.PutPair(kBody, n2, s3.back(), root_front);  // section 3 stops short of the edge
    b.Zip(kBody, r4, r5);
    b.PutPair(kBody, root_front, s5.back(), root_mid);  // so does section 5
    b.Zip(kBody, r5, r6);
    b.Zip(kBody, r6, r7);
    b.Zip(kBody, part(r7, 0, 7), part(r8, 0, 7));  // beside the fin's root
    b.Zip(kBody, part(r7, 8, 15), part(r8, 8, 15));
    b.Lead(kBody, s5[2].left, s6[2].left, s6[3].left);

    // --- run 5: the wing tops.
    const Pair& wti = wing_tip_inner;
    b.Put(kWingTops, wti.left, root_rear.left, trailing.left);
    b.Put(kWingTops, wti.right, root_rear.right, trailing.right);
    const Pair wing_top[][3] = {
        {root_front, le1, root_mid},
        {le1, le2, root_mid},
        {le2, wing_inner, root_mid},
        {le2, le3, wing_inner},
        {le3, wti, wing_inner},
        {le3, le4, wti},
        {le4, tip_front, wti},
        {tip_front, tip_rear, wti},
        {tip_rear, trailing, wti},
        {root_rear, wing_inner, wti},
        {root_rear, root_mid, wing_inner},
    };
    for (const auto& t : wing_top) b.PutPair(kWingTops, t[0], t[1], t[2]);

    // --- run 6: the belly; its first triangle faces out (+z) as written.
    b.Put(kBelly, le2.right, under_front.right, under_rear.right);
    b.Put(kBelly, le2.left, under_front.left, under_rear.left);
    const Pair belly_sides[][3] = {
        {root_front, le1, under_front},   {le1, le2, under_front},
        {le2, le3, under_rear},           {le3, le4, under_rear},
        {le4, tip_front, under_rear},     {tip_front, tip_rear, under_rear},
        {tip_rear, trailing, under_rear},
    };
    for (const auto& t : belly_sides) b.PutPair(kBelly, t[0], t[1], t[2]);
    b.Put(kBelly, nose_tip, n1.right, n1.left);
    b.Put(kBelly, n1.left, n1.right, n2.right);
    b.Put(kBelly, n1.left, n2.right, n2.left);
    const Pair middle_line[] = {n2, root_front, under_front, under_rear, trailing, rear_edge};
    for (size_t k = 0; k + 1 < std::size(middle_line); ++k) {
        const Pair &f = middle_line[k], &r = middle_line[k + 1];
        b.Put(kBelly, f.right, r.right, f.left);
        b.Put(kBelly, f.left, r.right, r.left);
    }

    // --- runs 7 to 9: the bells, band by band across the three.
    const int kMiddleFirst = 2;  // the middle bell's inner band starts at 120 degrees
    for (const Bell* bell : bells)
        BellBand(b, kBellInner, bell->inner[1], bell->inner[2], bell == &middle ? kMiddleFirst : 0,
                 true);
    for (const Bell* bell : bells)
        for (int j = 0; j < 6; ++j)
            b.Put(kBellInner, bell->closing, bell->inner[2][j], bell->inner[2][(j + 1) % 6]);
    for (const Bell* bell : bells)
        BellBand(b, kBellInner, bell->inner[0], bell->inner[1], 0, false);
    for (int ring = 2; ring >= 0; --ring)
        for (const Bell* bell : bells)
            BellBand(b, kBellOuter, bell->outer[ring], bell->outer[ring + 1],
                     bell == &middle && ring == 2 ? 1 : 0, false);
    for (const Bell* bell : bells)
        BellBand(b, kBellMounts, bell->mount[0], bell->mount[1], bell == &middle ? 3 : 0, false);
    for (const Bell* bell : bells)
        BellBand(b, kBellMounts, bell->outer[3], bell->mount[0], 0, false);
    // The lips, the middle bell's last, ending at its inner corner at 240 degrees.
    for (const Bell* bell : {&left_bell, &right_bell, &middle})
        BellBand(b, kBellMounts, bell->inner[0], bell->outer[0], bell == &middle ? 4 : 0, false);

    return b.Finish(kBelly, 0);
}

}  // namespace

const ModelMesh& WingedBody() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes::tank
