// The half-pipe duct: a thick-walled open channel of half-elliptic section
// swept along a level path. The section's outer contour has 15 lines on a
// half ellipse behind the rim plane (the vertical plane of the open side),
// joined to the rim plane by flat faces; the lining is the contour scaled
// by 0.75 about the centre point of the rim plane; between them lie the two
// rim faces, four bands each. The path is a row of stations (straight
// pieces and bends as chords that turn the heading); past the last station
// an end stretch carries each surface on in slices of its own.
#pragma once

#include <array>
#include <vector>

#include "../mesh.h"
#include "cell_walk.h"
#include "vec.h"

namespace orven::scenes::geom {

struct DuctStation {
    Vec3 point;  // on the path line: the rim plane at the centre height
    Vec3 along;  // the path's heading (level)
    double depth;  // the outer contour's depth behind the rim plane
    double height = 1;  // the section's height against the nominal one
};

struct DuctSegment {
    double chord;  // on the path line
    double turn;  // the heading's turn about +y over the segment, degrees
};

// Stations from `start` on, one per segment end; each chord points along
// the heading half-way through its turn.
std::vector<DuctStation> LevelPath(Vec3 start, Vec3 along, double depth,
                                   const std::vector<DuctSegment>& segments);

struct DuctShape {
    double half_height = 0.553;  // the ellipse's vertical half-axis
    int open_side = 1;  // the opening faces open_side * (up x along)
    std::vector<DuctStation> path;
    double end_length;  // of the end stretch past the last station
    // Each surface's cuts of the end stretch, fractions 0 < f <= 1 rising to 1.
    std::vector<double> outer_slices, lining_slices, rim_slices;
    // A plane the first station's points are moved onto along the path, if
    // the near end face is not square to it.
    bool near_plane = false;
    Vec3 near_point, near_normal;
};

// The surfaces as cell grids: node i around the section, row k along the
// path (path stations, then the surface's end-stretch cuts).
// Outer and lining nodes: 0 the lower rim-plane point, 1 ... 15 the
// profile lines, 16 the upper rim-plane point; cells 0 and 15 are the flat
// faces, 1 ... 14 the facets. Rim nodes 0 (outer edge) ... 4 (lining edge).
enum class DuctSurface { kOuter, kLining, kRimLow, kRimHigh };

class HalfPipeDuct {
  public:
    explicit HalfPipeDuct(DuctShape shape);

    int Rows(DuctSurface s) const;  // stations of the surface
    int Nodes(DuctSurface s) const { return IsWall(s) ? 17 : 5; }
    int PathStations() const { return static_cast<int>(shape_.path.size()); }

    Vec3 Position(DuctSurface s, int node, int row) const;
    // The smooth normal of a surface at a node.
    Vec3 Normal(DuctSurface s, int node, int row) const;
    // A wall facet's own normal (cells 1 ... 14) at a row.
    Vec3 FacetNormal(DuctSurface s, int cell, int row) const;
    // Where the end stretch's cut of a row lies along it (0 on the path).
    double Along(DuctSurface s, int row) const;

    // The end faces' normals: the near one's plane, the far one along the
    // end stretch; the row of a surface at each end.
    Vec3 EndNormal(bool far) const;
    int EndRow(DuctSurface s, bool far) const { return far ? Rows(s) - 1 : 0; }

    static bool IsWall(DuctSurface s) {
        return s == DuctSurface::kOuter || s == DuctSurface::kLining;
    }

  private:
    struct Frame {
        Vec3 point, along, open;
        double depth, height;
    };
    Frame FrameOf(DuctSurface s, int row) const;
    // Height below/above the centre and depth behind the rim plane.
    std::array<double, 2> Section(DuctSurface s, int node, const Frame& f) const;
    const std::vector<double>& Slices(DuctSurface s) const;

    DuctShape shape_;
};

// A walk over a grid's cells, each sharing a side with the next: its
// triangles, every turning cell cut so that the walk draws both halves.
std::vector<Tri> WalkTriangles(const CellGrid& grid, const std::vector<Node>& cells);

}  // namespace orven::scenes::geom
