// Tubes swept along a centreline: rings of one cross-section placed along a
// line of straight pieces and bends, each ring in its own plane, joined by
// quads between neighbouring rings. A ring's seam direction is carried from
// ring to ring without twist, turning only with the centreline.
#pragma once

#include <array>
#include <vector>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

// v turned by the least rotation that takes the unit direction `from` into
// `to` (about their cross product); unchanged where they agree.
Vec3 Transported(Vec3 v, Vec3 from, Vec3 to);

// A point of the cross-section at unit radius: x along the ring's seam
// direction, y along its top direction.
struct SectionPoint {
    double x, y;
};

// The corner of the section at `degrees` from the seam toward the top.
SectionPoint CornerAt(double degrees);
// The regular 16-gon with its corners at first + 22.5 k degrees, k = 0 ...
// 16 (the last repeating the first).
std::vector<SectionPoint> Sixteen(double first);
// The point a fraction f of the way along the straight edge between the
// corners at `from` and `to` degrees (the section stays a polygon).
SectionPoint OnEdge(double from, double to, double f);

// A ring's centre, its seam direction w and its top direction up (unit and
// perpendicular; w x up is the ring's plane normal).
struct SweptRing {
    Vec3 centre, w, up;
};

// The ring at `centre` whose plane normal is t (not vertical), with its seam
// level: w = +z x t, up = t x w.
SweptRing LevelRing(Vec3 centre, Vec3 t);

// Node (i, k) is section point i on ring k; cell (i, k) lies between points
// i, i+1 and rings k, k+1. A closed section repeats its first point at its
// end. With the section turning right-handed about the direction from ring
// to ring, (i, k), (i+1, k), (i+1, k+1) run counter-clockwise from outside.
class SweptTube {
  public:
    SweptTube(std::vector<SectionPoint> section, double radius, std::vector<SweptRing> rings);

    int Points() const { return points_; }
    int Rings() const { return rings_; }

    Vec3 Exact(int i, int k) const { return exact_[Index(i, k)]; }
    const std::array<float, 3>& Stored(int i, int k) const { return stored_[Index(i, k)]; }
    Vec3 Centre(int k) const { return centre_[k]; }
    // Unit vector from the ring's centre to the node.
    Vec3 Radial(int i, int k) const { return Normalized(Exact(i, k) - Centre(k)); }
    // Unit normal of cell (i, k) from its diagonals, facing out.
    Vec3 CellNormal(int i, int k) const;
    // Unit sum of the unit normals of the cells around the node, across the
    // seam of a closed section.
    Vec3 Smoothed(int i, int k) const;

    MeshVertex Vertex(int i, int k, Vec3 normal, double s, double t) const;

  private:
    int Index(int i, int k) const { return k * points_ + i; }

    int points_, rings_;
    bool closed_;
    std::vector<Vec3> centre_, exact_;
    std::vector<std::array<float, 3>> stored_;
};

}  // namespace orven::scenes::geom
