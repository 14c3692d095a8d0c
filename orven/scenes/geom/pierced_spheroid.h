// The pierced spheroid (bead): a faceted spheroid of 16 meridians and
// latitude rings every 22.5 degrees with a straight 30-sided prism cut out
// along its axis. The prism's edges lie on an ellipse at the parameters
// 6 + 12 m degrees; it takes the poles and the rings at +-67.5 degrees away,
// so the body keeps the rings at 0, +-22.5 and +-45 degrees and meets the
// prism's wall in two rims of 76 points each, mirror images of each other.
//
// Local coordinates: s along the axis, x toward azimuth 0 and y toward
// azimuth 90 degrees. Ring j (0 ... 8, the poles 0 and 8) lies at
// latitude 90 - 22.5 j; side +1 is s > 0. Hole edge m is E(m); wall face m
// lies between E(m) and E(m + 1). Shell normals sum the unit sphere's facet
// normals at a point and carry the sum through the stretch; wall normals
// face the axis.
#pragma once

#include <array>
#include <vector>

#include "../mesh.h"
#include "strip.h"
#include "vec.h"

namespace orven::scenes::geom {

struct PiercedSpheroidShape {
    double polar, equator;  // the spheroid's semi-axes
    double hole_x, hole_y;  // the semi-axes of the hole's ellipse
};

class PiercedSpheroid {
  public:
    static constexpr int kMeridians = 16;
    static constexpr int kEdges = 30;
    static constexpr int kRimPoints = 76;

    enum class Kind {
        kEdge,  // a hole edge through a facet
        kEdgeOnMeridian,  // a hole edge through a meridian edge
        kChord,  // a chord of the 45-degree ring crossing a wall face
        kMeridian,  // a meridian edge crossing a wall face
    };
    struct RimPoint {
        double theta;  // azimuth, degrees in [0, 360)
        Kind kind;
        int edge;  // hole edge of a kEdge point, else -1
        int face;  // wall face of a point inside a face, else -1
        int sector;  // the facet's sector; the meridian of a meridian point
        int band;  // 1: the outer band, 2: the shoulder (kEdge only)
        Vec3 local;  // side +1
    };

    // `place` takes local coordinates to the scene.
    PiercedSpheroid(const Affine& place, const PiercedSpheroidShape& shape);

    // The rim of side +1 in rising azimuth; side -1 mirrors it point for point.
    const std::vector<RimPoint>& Rim() const { return rim_; }
    // The rim index of hole edge m, and the indices of the rim points
    // strictly between E(m) and E(m + 1) in rising azimuth.
    int EdgePoint(int m) const { return edge_point_[m]; }
    std::vector<int> Between(int m) const;

    // Ring vertex (ring j = 2 ... 6, meridian k) with its shell normal.
    MeshVertex Ring(int j, int k) const;
    // Rim point i of a side with its wall normal (run 1) or shell normal.
    MeshVertex Wall(int side, int i) const;
    MeshVertex Shell(int side, int i) const;

    // The shell's faces of one side, each triangle counter-clockwise from
    // outside, listed so that each shares an edge with the next:
    // - the equatorial quad of sector k: first the triangle on its edge along
    //   ring 3 (side +1) or along the equator (side -1); the diagonal runs
    //   from meridian k of the ring with the smaller s to meridian k + 1 of
    //   the other;
    // - the shoulder facet of sector k less its notch, cut as two fans from
    //   its ring-3 corners meeting at the notch's middle point (from the
    //   corner at R(2, k) to the one at R(2, k + 1)), as one fan from its
    //   ring-3 corner at meridian k (from R(2, k) round to the ring-3 edge)
    //   or as one fan from the one at meridian k + 1 (from the ring-3 edge
    //   round to R(2, k + 1)); ring 6 and 5 on side -1;
    // - the outer slivers of sector k at meridian k (a fan from R(2, k) from
    //   the meridian point to the first chord point) and at meridian k + 1
    //   (a fan from R(2, k + 1) from the second chord point to the meridian
    //   point).
    enum class Cut { kTwoFans, kFanFromStart, kFanFromEnd };
    std::vector<Tri> Equatorial(int side, int k) const;
    std::vector<Tri> Shoulder(int side, int k, Cut cut = Cut::kTwoFans) const;
    std::vector<Tri> OuterAtStart(int side, int k) const;
    std::vector<Tri> OuterAtEnd(int side, int k) const;

    // Ring j's vertex on side +1 at meridian k in local coordinates.
    Vec3 RingLocal(int j, int k) const;
    Vec3 Local(int side, int i) const;

  private:
    struct Sector {
        int start, first_chord, second_chord, end;  // rim indices
    };

    void FindRim();
    void FindSectors();
    // A fan from R(2, meridian) over rim points from ... to.
    std::vector<Tri> Sliver(int side, int meridian, int from, int to) const;
    Vec3 ShellNormal(int side, const RimPoint& p) const;
    Vec3 WallNormal(const RimPoint& p) const;
    Vec3 FacetNormal(int band, int sector) const;  // unit sphere, side +1
    Vec3 Stretched(Vec3 unit_sphere_sum) const;
    std::array<float, 3> Stored(Vec3 local) const;

    Affine place_;
    PiercedSpheroidShape shape_;
    std::vector<RimPoint> rim_;
    std::array<int, kEdges> edge_point_{};
    std::array<Sector, kMeridians> sectors_{};
};

}  // namespace orven::scenes::geom
