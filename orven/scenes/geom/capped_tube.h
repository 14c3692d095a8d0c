// The capped 16-sided tube: rings of 16 points around an axis, joined by
// rows of quads, each quad two triangles, and closed by a flat fan at each
// end whose hub is a rim vertex (no vertex on the axis).
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "../mesh.h"
#include "strip.h"
#include "vec.h"

namespace orven::scenes::geom {

// Point at angle a of a ring: centre + cos(a) u + sin(a) w.
struct TubeRing {
    Vec3 centre, u, w;
};

// A straight tube: first ring centre c0, axis vector A (to the last ring's
// centre), radius vectors U and W with U x W along A.
struct TubeFrame {
    Vec3 c0, A, U, W;
};

// How a grid's corners are shaded and where it is drawn.
struct TubeShading {
    // Smoothing group of quad (i, j): a corner's normal in a quad sums the
    // unit normals of the quads round it in the quad's group, so the lines
    // between groups are hard edges. Unset: one group.
    std::function<int(int i, int j)> group;
    // Corners of the first ring whose edge with the first end is shaded
    // round: their normals also sum the end's face.
    std::vector<int> rounded_first_end;
    // The grid is built in its model frame and drawn through this map:
    // positions by the map, normals through its inverse transpose; under a
    // mirroring map every triangle is flipped to keep facing out.
    Affine frame;
    // Corners (ci, cj) of quad (qi, qj) that carry the quad's own normal, a
    // hard line along them; the other quads round such a corner leave that
    // quad out of their sum. Unset: none.
    std::function<bool(int qi, int qj, int ci, int cj)> own_corner;
};

class TubeGrid {
  public:
    static constexpr int kSides = 16;

    // Row j lies between ring j and ring j+1. Its quad (i, j) is split along
    // (i+1, j)-(i, j+1), or along (i, j)-(i+1, j+1) where cross_rows[j] is set.
    TubeGrid(std::vector<TubeRing> rings, std::vector<bool> cross_rows, TubeShading shading = {});

    // 16 rings a row of a straight tube.
    static TubeGrid Straight(const TubeFrame& frame, int rows);

    int Rows() const { return static_cast<int>(rings_.size()) - 1; }
    Vec3 Position(int i, int j) const;  // angle index i taken modulo 16, as drawn
    // Normalised sum of the unit normals of the side quads at the corner, as
    // drawn (those of quad (qi, qj)'s group where the grid has groups).
    Vec3 SideNormal(int i, int j) const;
    Vec3 SideNormal(int i, int j, int qi, int qj) const;
    // Unit normal of quad (i, j) from its diagonals, in the model frame.
    Vec3 QuadNormal(int i, int j) const;
    Vec3 FirstEndNormal() const;
    Vec3 LastEndNormal() const;

    // Texture coordinate of corner (ci, cj) in quad (qi, qj).
    using TexRule = std::function<std::pair<double, double>(int qi, int qj, int ci, int cj)>;

    // Triangle `half` (0 or 1, in the order the split lists them) of quad (i, j).
    Tri QuadTriangle(int i, int j, int half, const TexRule& tex) const;
    // Both triangles of each quad, the one listed first (or second) first.
    void AddQuads(std::vector<Tri>& out, const std::vector<std::array<int, 2>>& quads,
                  const TexRule& tex, int first_half = 0) const;

    // Both triangles of each quad of a walk (consecutive quads share a side),
    // in the order that lets one strip pass from each quad to the next. A
    // quad entered and left through the same half (a turn against its
    // diagonal, one end of a U-turn) draws only that half and hands the
    // other to `passed`; without `passed` a walk must hold no such quad.
    void AddWalk(std::vector<Tri>& out, const std::vector<std::array<int, 2>>& quads,
                 const TexRule& tex, std::vector<Tri>* passed = nullptr) const;

    // Whether row j is split along (i, j)-(i+1, j+1).
    bool CrossRow(int j) const { return cross_[j]; }

    MeshVertex SideVertex(int i, int j, double s, double t) const;
    // ... with the normal it has in quad (qi, qj).
    MeshVertex SideVertexIn(int qi, int qj, int i, int j, double s, double t) const;
    // A rim vertex of an end fan: the end's normal, texture (0, 0).
    MeshVertex EndVertex(int i, bool last) const;

  private:
    int Group(int i, int j) const;
    Vec3 Smoothed(int i, int j, int qi, int qj) const;  // in quad (qi, qj), as drawn
    bool Framed() const;
    Vec3 Drawn(Vec3 p) const;
    Vec3 DrawnNormal(Vec3 n) const;

    std::vector<TubeRing> rings_;
    std::vector<bool> cross_;
    TubeShading shading_;
    std::vector<Vec3> exact_;  // model-frame positions, ring-major
    std::vector<std::array<float, 3>> stored_;  // the same rounded
    std::vector<Vec3> normals_;
};

// Quads of a row i = from..to (either direction) or a column j = from..to.
std::vector<std::array<int, 2>> RowQuads(int j, int from, int to);
std::vector<std::array<int, 2>> ColumnQuads(int i, int from, int to);

// Texture (i/16, j/16) of a straight side.
std::pair<double, double> GridTex(int qi, int qj, int ci, int cj);

// End fans: the first from hub P(15, 0) with rim 14 ... 0, the last from hub
// P(0, last) with rim 1 ... 15.
MeshPrimitive FirstEndFan(const TubeGrid& grid);
MeshPrimitive LastEndFan(const TubeGrid& grid);
// An end fan from rim corner `hub` round the ring in steps of `step` (+1 or
// -1); `normal(i)` gives corner i a normal of its own (a wall normal where
// the edge is shaded round), or none for the end's.
MeshPrimitive EndFan(const TubeGrid& grid, bool last, int hub, int step,
                     const std::function<std::optional<Vec3>(int i)>& normal = {});

// Both triangles of each quad of runs walked one after another (see AddWalk).
std::vector<Tri> WalkTriangles(const TubeGrid& grid,
                               std::initializer_list<std::vector<std::array<int, 2>>> runs,
                               const TubeGrid::TexRule& tex, std::vector<Tri>* passed = nullptr);

// A diagonal band over rows split along (i, j)-(i+1, j+1): `count`
// triangles from half `half` of quad (i, j) (0: the half with its bottom
// side), each the next one's neighbour across the diagonal or a side, so
// the band climbs a row and turns a facet round every two triangles and
// draws as a strip without repeats.
std::vector<Tri> DiagonalBand(const TubeGrid& grid, int i, int j, int half, int count,
                              const TubeGrid::TexRule& tex);

// A strip through the points (i, j) of a walk on a 16 x 16 side whose ring 0
// is the grid's ring `first_ring`, with texture (i/16, j/16).
MeshPrimitive SideWalkStrip(const TubeGrid& grid, const std::vector<std::array<int, 2>>& walk,
                            int first_ring = 0);

// The staircase of a 16 x 16 side: a strip round band 0, up column 15 and
// back round band 15; then fourteen strips, each up one column and along the
// band where it stops, one column further and one band lower each time.
std::vector<MeshPrimitive> StaircaseSide(const TubeGrid& grid, const TubeGrid::TexRule& tex);

// A straight capped tube of 16 rows with its 18 strips: 16 strips peel the
// side from the seam at ring 0 (a row then a column, then columns and rows
// in turn), then the last end and the first end.
ModelMesh CappedTube16(const TubeFrame& frame, const MeshMaterial& material);

}  // namespace orven::scenes::geom
