// Component 7 of the sub-assembly, the bead: a pierced spheroid built in
// copy 2's frame (axis along the long axis, azimuth 0 along the short axis
// reversed). Copies 1 and 5 are its images under their maps (copy 5's its
// own: the bead stands upright while the rest of copy 5 leans). Copies 3
// and 4 stand in frames of their own: the copy maps miss those by up to
// 1e-5 in a direction, more than their tolerances allow. Every copy sends
// the one wall layout, block for block and vertex for vertex; each lays the
// shell into blocks of its own.

#include <array>
#include <vector>

#include "../geom/pack.h"
#include "../geom/pierced_spheroid.h"
#include "../geom/vertex.h"
#include "subassembly.h"

namespace orven::scenes {
namespace {

using geom::Blocks;
using geom::BlockSpec;
using geom::PiercedSpheroid;
using geom::Tri;

// Local (axial, azimuth 0, azimuth 90) about the centre, and the size.
struct Frame {
    geom::Affine place;
    geom::PiercedSpheroidShape shape;
};

Frame Copy2() {
    return {geom::Affine::FromColumns(
                {0.751623, 0.659555, 0.007029}, {-0.659565, 0.751647, -0.001165},
                {-0.006052, -0.003760, 0.999975}, {-4.177720, 3.068642, 1.213412}),
            {0.200821, 0.169924, 0.119601, 0.118947}};
}

// Copy 5's map turns copy 2's bead by 2.2352 degrees about the axis through
// its centre at azimuth 180, then places it as copy 5: its axis along +y.
geom::Affine Copy5Map() {
    constexpr double s = 1.033397;
    const double rows[3][3] = {{s * 0.659565, s * -0.751647, s * 0.001188},
                               {s * 0.751623, s * 0.659555, s * 0.007031},
                               {s * -0.006068, s * -0.003745, s * 0.999975}};
    return geom::Affine::FromRows(rows, {2.450331, -0.652858, 0.415194});
}

Frame CopyFrame(int copy) {
    const Frame two = Copy2();
    switch (copy) {
        case 1: return {SubAssemblyMap(1).After(two.place), two.shape};
        case 2: return two;
        case 3:
            return {geom::Affine::FromColumns(
                        {0.999999, 0.0010587, 0.00031285}, {-0.0010587, 0.999999, -0.00003985},
                        {-0.00031289, 0.00003952, 1}, {3.50705, -1.00245, -1.01663}),
                    {0.200821, 0.169924, 0.119603, 0.118948}};
        case 4:
            return {geom::Affine::FromColumns({-0.9992399, 0, -0.0389825}, {0, -1, 0},
                                              {-0.0389825, 0, 0.9992399},
                                              {-1.982021, -3.107849, 1.730725}),
                    {0.207527, 0.1756, 0.123597, 0.12292}};
        default: return {Copy5Map().After(two.place), two.shape};
    }
}

// The wall's faces, counted from the hole edge at azimuth 90 degrees: face
// j lies between edges j + 7 and j + 8. Faces 0 to 14 fan from their
// column point at the s < 0 end on their first edge; faces 15 to 29 from
// their last rim point at that end before their second edge, or from the
// column point where they have none. The fan's triangles touching both
// ends ("across") run from the second edge round over the s > 0 end; those
// at the s < 0 end alone ("low") from the first edge on.
class Wall {
  public:
    explicit Wall(const PiercedSpheroid& bead) : bead_(bead) {}

    struct Face {
        MeshVertex hub;
        std::vector<MeshVertex> across, low;  // the fans' rims
    };

    Face At(int j) const {
        const int m = (j + 7) % PiercedSpheroid::kEdges;
        const int next = (m + 1) % PiercedSpheroid::kEdges;
        const std::vector<int> between = bead_.Between(m);
        auto low = [&](int i) { return bead_.Wall(-1, i); };
        auto high = [&](int i) { return bead_.Wall(1, i); };
        Face f;
        f.across = {low(bead_.EdgePoint(next)), high(bead_.EdgePoint(next))};
        for (auto i = between.rbegin(); i != between.rend(); ++i) f.across.push_back(high(*i));
        f.across.push_back(high(bead_.EdgePoint(m)));
        if (j < 15 || between.empty()) {
            f.hub = low(bead_.EdgePoint(m));
            for (int i : between) f.low.push_back(low(i));
            f.low.push_back(low(bead_.EdgePoint(next)));
        } else {
            f.hub = low(between.back());
            f.across.push_back(low(bead_.EdgePoint(m)));
            f.low.push_back(low(bead_.EdgePoint(m)));
            for (size_t i = 0; i + 1 < between.size(); ++i) f.low.push_back(low(between[i]));
        }
        return f;
    }

    // Triangles from..to (either way) of one fan of face j.
    std::vector<Tri> Fan(int j, bool across, int from, int to) const {
        const Face f = At(j);
        const auto& rim = across ? f.across : f.low;
        std::vector<Tri> out;
        for (int i = from;; i += to >= from ? 1 : -1) {
            out.push_back(geom::Oriented({f.hub, rim[i], rim[i + 1]}));
            if (i == to) break;
        }
        return out;
    }
    int Count(int j, bool across) const {
        const Face f = At(j);
        return static_cast<int>((across ? f.across : f.low).size()) - 1;
    }

  private:
    const PiercedSpheroid& bead_;
};

// A stretch of one face's fan: triangles from..to; to = -1 runs to its end.
struct Take {
    bool across;
    int face, from, to;
};
constexpr bool A = true, L = false;

// The wall's 19 strips: the zig-zags of blocks 0, 1, 3 and 4 over the
// faces near azimuth 0 and 180 degrees and round the rest, and the s < 0
// end's fans the zig-zags leave.
struct WallBlock {
    int n;
    std::vector<Take> takes;
};

std::vector<WallBlock> WallLayout() {
    std::vector<Take> round = {{A, 11, 1, -1}};
    for (int j = 10; j >= 0; --j) round.push_back({A, j, 0, -1});
    for (int j = 29; j >= 19; --j) round.push_back({A, j, 0, -1});
    round.push_back({A, 18, 0, 4});
    auto low = [](int n, int face) { return WallBlock{n, {{L, face, 0, -1}}}; };
    return {
        {13, {{L, 16, 0, 0}, {A, 16, 4, 4}, {A, 15, 0, 3}, {A, 14, 0, 0}, {L, 14, 0, 0}}},
        {19, {{A, 16, 3, 0}, {A, 17, 3, 0}, {A, 18, 5, 5}, {L, 18, 0, 1}}},
        {4, {{L, 11, 0, 0}}},
        {19, {{L, 11, 1, 2}, {A, 11, 0, 0}, {A, 12, 2, 0}, {A, 13, 3, 0}, {A, 14, 2, 1}}},
        {138, round},
        low(8, 9),
        low(8, 5),
        low(4, 28),
        low(4, 2),
        low(5, 24),
        low(6, 13),
        low(5, 20),
        low(5, 22),
        low(5, 26),
        low(8, 7),
        low(8, 3),
        low(6, 1),
        low(4, 12),
        low(4, 0),
    };
}

// A fan of the s < 0 end alone goes out as its hub alternating with its rim
// where that fills the block, else as a strip.
MeshPrimitive LowFan(const Wall& wall, const Take& t, int n) {
    const Wall::Face f = wall.At(t.face);
    const int to = t.to < 0 ? static_cast<int>(f.low.size()) - 2 : t.to;
    std::vector<MeshVertex> rim(f.low.begin() + t.from, f.low.begin() + to + 2);
    if (!geom::SameRecord(geom::Oriented({f.hub, rim[0], rim[1]}).b, rim[0]))
        rim = std::vector<MeshVertex>(rim.rbegin(), rim.rend());
    if (static_cast<int>(rim.size()) * 2 == n) return geom::Fan(f.hub, rim);
    return geom::StripOf(wall.Fan(t.face, L, t.from, to), n, {true});
}

std::vector<MeshPrimitive> WallBlocks(const PiercedSpheroid& bead) {
    const Wall wall(bead);
    std::vector<MeshPrimitive> out;
    for (const WallBlock& b : WallLayout()) {
        if (b.takes.size() == 1 && !b.takes[0].across) {
            out.push_back(LowFan(wall, b.takes[0], b.n));
            continue;
        }
        std::vector<Tri> tris;
        for (const Take& t : b.takes) {
            const int to = t.to < 0 ? wall.Count(t.face, t.across) - 1 : t.to;
            const auto part = wall.Fan(t.face, t.across, t.from, to);
            tris.insert(tris.end(), part.begin(), part.end());
        }
        out.push_back(geom::StripOf(tris, b.n, {true}));
    }
    return out;
}

void Add(std::vector<Tri>& to, const std::vector<Tri>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The shell as one walk, which begins at R(6, 4): side -1 from the slivers
// about R(6, 4) round to the shoulder of sector 3, which ends on ring 5,
// band 4 and band 3 downward, and side +1 from the shoulder of sector 5
// round to the sliver at its meridian 5.
std::vector<Tri> ShellWalk(const PiercedSpheroid& bead) {
    using Cut = PiercedSpheroid::Cut;
    constexpr int kSectors = PiercedSpheroid::kMeridians;
    std::vector<Tri> walk = bead.OuterAtEnd(-1, 3);
    Add(walk, bead.OuterAtStart(-1, 4));
    Add(walk, bead.Shoulder(-1, 4));
    Add(walk, bead.OuterAtEnd(-1, 4));
    for (int k = 5; k < 3 + kSectors; ++k) {
        Add(walk, bead.OuterAtStart(-1, k % kSectors));
        Add(walk, bead.Shoulder(-1, k % kSectors));
        Add(walk, bead.OuterAtEnd(-1, k % kSectors));
    }
    Add(walk, bead.OuterAtStart(-1, 3));
    Add(walk, bead.Shoulder(-1, 3, Cut::kFanFromStart));
    for (int side : {-1, 1}) {
        for (int i = 0; i < kSectors; ++i) {
            const int k = ((side < 0 ? 3 : 4) - i + kSectors) % kSectors;
            const std::vector<Tri> quad = bead.Equatorial(side, k);
            walk.push_back(quad[1]);
            walk.push_back(quad[0]);
        }
    }
    Add(walk, bead.Shoulder(1, 5, Cut::kFanFromEnd));
    Add(walk, bead.OuterAtEnd(1, 5));
    for (int k = 6; k < 5 + kSectors; ++k) {
        Add(walk, bead.OuterAtStart(1, k % kSectors));
        Add(walk, bead.Shoulder(1, k % kSectors));
        Add(walk, bead.OuterAtEnd(1, k % kSectors));
    }
    Add(walk, bead.OuterAtStart(1, 5));
    return walk;
}

// Each copy's shell blocks; a negative count is a list.
std::vector<BlockSpec> ShellLayout(int copy) {
    switch (copy) {
        case 1:
            return Blocks({60, 95, 29, 25, 18, 12, 41, 4,  60, 10, 16, 15, 8,
                           4,  -3, 8,  10, -6, 12, 13, -9, 6,  10, 8,  -3});
        case 2:
            return Blocks({44, 67, 82, 15, 6, -3, 6,  -3, 67, 44, 8, 11,
                           8,  10, 8,  46, 4, 8,  -3, 6,  14, -6, 5});
        case 3:
            return Blocks({16, 12, 24, 207, 10, 4,  4, 8,  8, 14, 28, 7, -9, 11, -3,
                           8,  8,  6,  10,  8,  -3, 6, 20, 9, 25, -3, 4, 5,  11});
        case 4:
            // Only the lists' places and sizes are fixed; the strips are ours.
            return Blocks({44, 67, 82, 15, 6,  8,  6, 10, 67, 44,  -3, 8,
                           11, 8,  10, 8,  16, -6, 4, 6,  14, -15, 5,  7});
        default:
            return Blocks(
                {30, 155, 27, 81, 4, -9, 7, 19, 19, 17, 6, 9, 23, 7, -3, 14, 8, -3, 10, 4, 13, -3});
    }
}

ModelMesh Build(int copy) {
    const Frame f = CopyFrame(copy);
    const PiercedSpheroid bead(f.place, f.shape);
    return {false,
            {{SubNearWhite(), WallBlocks(bead)},
             // Opened with a repeat, the walk's first strip begins at R(6, 4).
             {SubRed(copy), geom::PackInOrder({ShellWalk(bead)}, ShellLayout(copy), {}, {true})}}};
}

}  // namespace

const ModelMesh& SubBead(int copy) {
    static const std::array<ModelMesh, 5> meshes = {Build(1), Build(2), Build(3), Build(4),
                                                    Build(5)};
    return meshes[copy - 1];
}

}  // namespace orven::scenes
