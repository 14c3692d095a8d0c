// Cut-away bodies of revolution: a section carried through a row of
// placements (meridians) that covers only part of a turn, so the body is open
// between two flat cut faces at its first and last meridian.
//
// Node (i, k) is section point i on meridian k. Band i joins points i and
// i+1, column k meridians k and k+1, and cell (i, k) is band i in column k,
// drawn as two triangles split along (i, k)-(i+1, k+1). A closed section
// repeats its first point at its end. Crease points end the smooth runs of
// the section: a node there carries one normal for each band beside it.
//
// A placement is any affine map, so one grid holds a sweep in several sectors
// (each with its own step or axis) sharing their junction meridians, and
// rings squashed to ellipses. A body swept round and then stretched takes
// its frame map: its normals are summed on the unstretched body and carried
// by the map's inverse transpose. A section point on the axis (all its
// placements alike) sums the whole fan of cells around it.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "../mesh.h"
#include "strip.h"
#include "vec.h"

namespace orven::scenes::geom {

// The turn by `degrees` (right-handed) about the line through `point` along `axis`.
Affine TurnAbout(Vec3 point, Vec3 axis, double degrees);

// Section points (r, y) on the half-plane at azimuth 0 (toward +x) of the
// vertical line through `centre`.
std::vector<Vec3> SectionAboutVertical(Vec3 centre, const std::vector<std::array<double, 2>>& ry);

// Placements of such a section at the azimuths from + k * step (k = 0 ...
// count-1), azimuths measured in the x-z plane from +x toward +z.
std::vector<Affine> AzimuthMeridians(Vec3 centre, double from, double step, int count);

class SweptGrid {
  public:
    enum class Smoothing {
        kCells,  // sum of the unit normals of the cells at a node
        kTriangleAreas,  // sum of the triangles at a node, weighted by their area
    };
    struct Spec {
        std::vector<Vec3> section;
        std::vector<Affine> meridians;
        std::vector<int> creases;
        Smoothing smoothing = Smoothing::kCells;
    };

    explicit SweptGrid(Spec spec) : SweptGrid(std::move(spec), Affine{}) {}
    // A body carried into the scene by `frame` after the sweep.
    SweptGrid(Spec spec, const Affine& frame);

    int Points() const { return points_; }
    int Meridians() const { return meridians_; }
    bool Crease(int i) const { return crease_[i]; }

    Vec3 Exact(int i, int k) const { return exact_[Index(i, k)]; }
    const std::array<float, 3>& Stored(int i, int k) const { return stored_[Index(i, k)]; }

    // Unit normal of cell (i, k) of the unstretched body from its two
    // diagonals, facing out of the solid.
    Vec3 CellNormal(int i, int k) const { return cells_[i * (meridians_ - 1) + k]; }

    // Normal of node (i, k) where a strip draws band `band` (i-1 or i): the
    // normalised sum over the cells of the columns beside the node and of the
    // bands beside it within its smooth run.
    Vec3 Normal(int i, int k, int band) const;

    // Unit normal of the flat cut face on the first or last meridian, facing
    // away from the body.
    Vec3 FaceNormal(int k) const;

    MeshVertex Vertex(int i, int k, int band, double s, double t) const;
    MeshVertex FaceVertex(int i, int k, double s, double t) const;

  private:
    int Index(int i, int k) const { return i * meridians_ + k; }
    Vec3 Body(int i, int k) const { return body_[Index(i, k)]; }
    Vec3 Newell(int k) const;
    Vec3 Centroid(int k) const;

    int points_, meridians_;
    Smoothing smoothing_;
    Affine frame_;
    std::vector<bool> pole_;
    std::vector<Vec3> body_;
    double outward_ = 1;  // sign that turns a cell's diagonal product outward
    std::vector<bool> crease_;
    std::vector<Vec3> exact_;
    std::vector<std::array<float, 3>> stored_;
    std::vector<Vec3> cells_;
};

// --- strip walks --------------------------------------------------------
//
// A walk names the nodes of one triangle strip in order; a node written two
// places after itself makes a zero-area triangle where the strip turns. The
// run walks cover the cells of one smooth run, bands first ... last-1 over 16
// columns, in the orientation of a sweep whose cells face out with the
// section walked first to last and the meridians 0 to 16 (mirror them for
// the other three orientations):
// - the first frame: band last-1 over every column, then column 15 down to
//   band first (a run of one band is this band strip alone);
// - the second frame: column 0 from band last-2 down to first+1, turning
//   into band first over columns 0 to 14;
// - level m (from 1): column m over bands last-2 down to first+m, turning
//   into band first+m over columns m+1 to 14;
// - the closing strip: column 14 over bands first+14 up to last-2, after
//   thirteen levels.

struct Node {
    int i, k;
};
using Walk = std::vector<Node>;

constexpr int kRunColumns = 16;

Walk FirstFrame(int first, int last);
Walk SecondFrame(int first, int last);
Walk Level(int first, int last, int m);
Walk Closing(int first, int last);

enum class Mirror { kSection, kMeridians, kBoth };
Walk Mirrored(Walk walk, int first, int last, Mirror mirror);

// The inner strips of several runs level by level: level 1 of every run with
// at least three bands, level 2 of every run with four, ... up to level 13;
// then the closing strips of the runs with sixteen bands or more.
struct RunWalk {
    int run;  // index into `runs`
    Walk walk;
};
std::vector<RunWalk> NestedLevels(const std::vector<std::array<int, 2>>& runs);

// The band of a run that its node i draws: its last point belongs to the band below.
inline int RunBand(int i, int last) { return i == last ? last - 1 : i; }

// The smooth run (first and last point) that holds every node of the walk;
// a walk in no one run aborts.
std::array<int, 2> RunHolding(const std::vector<std::array<int, 2>>& runs, const Walk& walk);

// Section points on one meridian, as a cut face's strips list them.
Walk OnMeridian(const std::vector<int>& points, int k);

template <class Record>
MeshPrimitive WalkStrip(const Walk& walk, Record record) {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    block.vertices.reserve(walk.size());
    for (const Node& n : walk) block.vertices.push_back(record(n));
    return block;
}

// The strips of a body swept in two sectors of 16 columns that share their
// junction (grid meridians 0 to 16 and 16 to 32), in the order such bodies
// draw them: the cut face on the last meridian, the second sector's frame
// strips run by run (turned end for end), the cut face on meridian 0, the
// first sector's frame strips, then the nested strips of the first and of the
// second sector. `wall` makes the record of node (i, k of its sector) drawn
// for `band`; `face` that of a cut face's point i on grid meridian k.
struct TwoSectorBody {
    std::vector<std::array<int, 2>> runs;  // smooth runs in section order
    std::vector<std::vector<int>> last_face, first_face;  // the cut faces' strips
};
std::vector<MeshPrimitive> TwoSectorStrips(
    const TwoSectorBody& body, const std::function<MeshVertex(Node n, int sector, int band)>& wall,
    const std::function<MeshVertex(int i, int k)>& face);

// A strip given by its cells rather than its nodes: legs along column k over
// bands from..to, or along band i over columns from..to (either way), each
// leg turning into the next across a shared edge. The cells are cut along
// their (i, k+1)-(i+1, k) diagonal; each triangle is wound by the normals of
// the records that `corner(i, k)` makes.
struct Leg {
    enum Kind { kColumn, kBand } kind;
    int at, from, to;
};
// The cells of the legs, in walk order.
std::vector<Node> LegCells(const std::vector<Leg>& legs);
std::vector<Tri> LegTriangles(const std::vector<Leg>& legs,
                              const std::function<MeshVertex(int i, int k)>& corner);

// Untextured strips: a run walk with the normals of the run ending at point
// `last`, and a cut face's points on meridian k with the face's normal.
MeshPrimitive RunStrip(const SweptGrid& grid, const Walk& walk, int last);
MeshPrimitive FaceStrip(const SweptGrid& grid, const std::vector<int>& points, int k);

}  // namespace orven::scenes::geom
