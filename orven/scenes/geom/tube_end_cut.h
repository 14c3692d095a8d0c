// The end of a swept tube cut off where it meets a wall: the part of the
// wall's triangles that lies inside the tube's last section, and the points
// where the section's sides cross the wall.
//
// The last section runs from ring A to ring B; a point at the fraction s of
// the way from A to B lies on the ring that blends A's and B's seam
// directions (its generators are the lines from a point of ring A to the
// same point of ring B). Inside it means inside the section's regular
// polygon there.
#pragma once

#include <array>
#include <vector>

#include "swept_tube.h"
#include "vec.h"

namespace orven::scenes::geom {

struct CutSection {
    SweptRing a, b;  // both with the same top direction
    double radius;
    int sides;  // corner m at 360 m / sides degrees from the seam
};

// The point's place in the section: fraction s from ring A, and (x, y) at
// unit radius in the blended ring's seam and top directions.
struct SectionPlace {
    double s, x, y;
};
SectionPlace PlaceIn(const CutSection& c, Vec3 p);

// A vertex of the cut: a wall node, the crossing of a wall edge (nodes
// `node` and `other`) with side m, or the generator of corner m meeting the
// wall. (While clipping, two sides' lines can also meet outside the section:
// side `node` and side m; no such point is left at the end.)
struct CutPoint {
    enum Kind { kNode, kCrossing, kCorner, kFar } kind;
    int node = -1, other = -1, m = -1;
    bool operator<(const CutPoint& o) const;
    bool operator==(const CutPoint& o) const;
};

// A face of the wall: three or four indices into its nodes, in turning
// order (a quad is taken as flat: the cut bends only at its edges).
using WallFace = std::vector<int>;

struct EndCut {
    // Each wall face's part inside the section: a convex polygon turning the
    // way the face's nodes do, with the face it lies in.
    struct Piece {
        int face;
        std::vector<CutPoint> polygon;
    };
    std::vector<Piece> pieces;
};

EndCut CutWall(const CutSection& c, const std::vector<Vec3>& nodes,
               const std::vector<WallFace>& faces);

// Where a cut point lies: its position, and its weights on the nodes of the
// wall face (to carry the wall's values).
struct CutAt {
    Vec3 pos;
    std::vector<double> weights;
};
CutAt Locate(const CutSection& c, const std::vector<Vec3>& nodes, const WallFace& face,
             const CutPoint& p);

}  // namespace orven::scenes::geom
