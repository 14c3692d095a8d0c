// Surfaces of revolution: a profile of stations turned to evenly spaced
// meridians. Band i lies between station i and i+1, segment k between
// meridian k and k+1; cell (i, k) is band i in segment k, two triangles.
// The last segment is the texture seam: its corners on the last meridian are
// the first meridian's positions with their own records, and it is split
// along the other diagonal.
#pragma once

#include <functional>
#include <vector>

#include "../mesh.h"
#include "strip.h"

namespace orven::scenes::geom {

class RevolutionGrid {
  public:
    // The record of the corner at station i, meridian k (0 ... meridians) as the
    // cell (band, segment) uses it.
    using Corner = std::function<MeshVertex(int i, int k, int band, int segment)>;

    RevolutionGrid(int meridians, Corner corner)
        : meridians_(meridians), corner_(std::move(corner)) {}

    int Meridians() const { return meridians_; }

    // Cells of segments 0 ... m-2: A = [P(i,k), P(i+1,k), P(i+1,k+1)] and
    // B = [P(i,k), P(i+1,k+1), P(i,k+1)]. The seam segment: A = [P(i,k),
    // P(i+1,k), P(i,k+1)] (two corners on station i) and B = [P(i,k+1),
    // P(i+1,k), P(i+1,k+1)] (two on station i+1).
    enum Half { kA, kB };
    Tri Triangle(int band, int segment, Half half) const;

    // Walk orders: along a segment over bands from..to (either way), along a
    // band over segments from..to; each cell's two triangles in the order that
    // lets a strip pass on to the next cell.
    void Segment(std::vector<Tri>& out, int segment, int from, int to) const;
    void Band(std::vector<Tri>& out, int band, int from, int to) const;
    void Cell(std::vector<Tri>& out, int band, int segment, Half first) const;
    void Add(std::vector<Tri>& out, int band, int segment, Half half) const;

  private:
    int meridians_;
    Corner corner_;
};

}  // namespace orven::scenes::geom
