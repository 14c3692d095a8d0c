// The layout of the rear turned bodies: a closed profile loop turned about a
// vertical axis to 16 sectors of 22.5 degrees, each vertex a point of the
// loop at one sector.
// - Texture: s along the loop, a radial step weighing w times a step in
//   height; t = j/16 for vertex column j, the columns laid by rule A (sector
//   k takes column (12 - k) mod 16) or B ((k + 4) mod 16). Sector 12 is the
//   seam: column 16 repeats it with t = 1.
// - Normals, in the design frame (radii times w): each of the four quads at
//   a vertex has its own corner normal there, the sum of its own unit normal
//   and those of the others within 32 degrees of it; horizontal parts times
//   w, then unit length. So a point is smooth, a crease (a normal per side)
//   or a partial crease (a normal per quad).
// - Runs: the loop cut at P0 and at every crease and partial crease; a run
//   of m bands and the 16 quad columns form one patch, V(i, j) its point i at
//   column j. Quad (i, c) has the corners V(i, c), V(i+1, c), V(i, c+1),
//   V(i+1, c+1).
#pragma once

#include <array>
#include <vector>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

class RevolvedLayout {
  public:
    enum class Columns { kA, kB };
    enum class Kind { kSmooth, kCrease, kPartial };
    struct Spec {
        double x0, z0;  // the axis
        double weight;  // w
        Columns columns;
        std::vector<std::array<double, 2>> loop;  // (r, y) from P0
    };
    struct Run {
        int first, bands;  // its points are first ... first + bands (mod N)
    };

    explicit RevolvedLayout(Spec spec);

    int Points() const { return static_cast<int>(loop_.size()); }
    Kind PointKind(int p) const { return kind_[p]; }
    const std::vector<Run>& Runs() const { return runs_; }
    // The run that starts at point `first`.
    const Run& RunFrom(int first) const;

    // Texture s of point p; P0 has 0 (and 1 where the closing band draws it).
    double S(int p) const { return s_[p]; }
    // Stored position of point p at vertex column j.
    const std::array<float, 3>& Stored(int p, int j) const { return stored_[p * 16 + j % 16]; }
    // Corner normal of point p at vertex column j in quad (band b, column c).
    Vec3 CornerNormal(int p, int j, int b, int c) const;

    // The record of V(i, j) of a run drawn in its quad (band i0, column c),
    // band and column local to the run; the closing run's last point has s 1.
    MeshVertex V(const Run& run, int i, int j, int band, int column) const;

  private:
    int Point(int p) const { return ((p % Points()) + Points()) % Points(); }
    double Azimuth(int j) const;  // degrees from +x toward +z
    Vec3 Design(int p, int j) const;  // radii times w
    Vec3 QuadNormal(int b, int c) const;  // design frame, out of the solid

    Spec spec_;
    std::vector<std::array<double, 2>> loop_;
    double outward_;  // which side of the loop's walk is out
    std::vector<double> s_;
    std::vector<std::array<float, 3>> stored_;
    std::vector<Kind> kind_;
    std::vector<Run> runs_;
};

// A walk over a patch: V(i, j) in strip order.
struct PatchNode {
    int i, j;
};
using PatchWalk = std::vector<PatchNode>;

// Appends V(a, j) V(b, j) for j from j0 to j1, either way.
void Zig(PatchWalk& w, int a, int b, int j0, int j1);

// The strip of a walk over a run: each vertex takes the normal of the quad
// of the first triangle with area that it closes (another sending of the
// same node where it closes none).
MeshPrimitive PatchStrip(const RevolvedLayout& layout, const RevolvedLayout::Run& run,
                         const PatchWalk& walk);

// The strips of an ordinary patch of m bands.
PatchWalk RingWalk();  // m = 1
PatchWalk FrameWalk(int m);  // m >= 2
PatchWalk Column14Walk(int m);  // m >= 3
PatchWalk LWalk(int m, int c);  // c = 1 ... min(m - 3, 12)
PatchWalk Column13Walk(int m);  // m - 3 >= 13: the last L strip or the column-13 strip
PatchWalk CornerWalk(int m);  // m >= 2
// The closing run of three bands.
PatchWalk C1Walk();
PatchWalk C2Walk();
PatchWalk ClosingL1Walk();

// Strips of the runs that meet a partial crease at their point 0, for m bands:
PatchWalk BWalk(int m);  // column 15 up, then column 14 back, 2m + 34
PatchWalk CWalk();  // one triangle of quad (0, 0)
PatchWalk DWalk();  // the other one
PatchWalk EWalk(int m);  // column 0 down to band 1, band 1 on to column 13, 2m + 29
PatchWalk SingleQuadWalk(int c);  // quad (0, c) alone, 5
PatchWalk LPrimeWalk(int m, int c);  // an L strip one band further in, 2m - 4c + 25

// Every strip of a layout whose runs are all ordinary, in the layout's order:
// the closing run's C1 and C2, each other run's frame (or ring) and column-14
// strip, the L strips level by level (the closing run's L1 last of level 1),
// the column-13 strips, the corner triangles.
std::vector<MeshPrimitive> OrdinaryStrips(const RevolvedLayout& layout);

}  // namespace orven::scenes::geom
