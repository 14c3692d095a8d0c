// A 45-sided body about a vertical axis whose side edges are rounded off:
// its rings hold points paired about 45 stations 8 degrees apart, so that a
// narrow strip (the rounded edge) lies within each pair and a wide panel
// between neighbouring pairs. A ring may also hold one point per station, one
// midway between stations (where the panels close), or be the apex. The
// skirts and noses of the side columns.
//
// Walk, as one GL_TRIANGLES block: a fan over the bottom ring from station
// seam + 1; then band by band from the bottom, the quads in falling angle,
// starting with the strip of the seam station, each quad (lower and upper
// corner of its lower-angle side A, then of B) sent as (LA, UA, UB) and
// (LA, UB, LB), leaving out a triangle with two corners on one point; last a
// fan over a flat top ring from the seam station, or nothing over an apex.
#pragma once

#include <vector>

#include "../mesh.h"

namespace orven::scenes::geom {

enum class BevelPoints {
    kAtStation,  // one point at each station
    kPaired,  // a pair about each station
    kMidway,  // one point midway between neighbouring stations
    kApex,  // one point on the axis (the last ring only)
};

struct BevelRing {
    BevelPoints points;
    double y;
    double r;  // distance from the axis before the stretch
    double gap;  // half-gap of a pair, degrees
    double elevation;  // of the ring's normals, degrees
    double turn;  // degrees a pair point's normal turns from its station to its own side
    double t;  // texture t of the ring
};

struct BevelledBody {
    double cx, cz;  // the axis
    double sx, sz;  // stretch of the offsets from the axis along x and z
    // A normal is (cos e cos psi / nx, sin e, cos e sin psi / nz), made unit.
    double nx, nz;
    double first_station;  // degrees from +x toward +z; stations rise by 8
    // The station where texture s is 0; s = ((its angle - angle) / 360) mod 1.
    int seam;
    std::vector<BevelRing> rings;  // bottom (kAtStation) to top (kAtStation or kApex)
};

// Texture seam: a band quad whose corners' s span more than one half sends
// s - 1 at its corners above one half, and an apex corner takes the mean of
// its quad's two lower corners; the bottom fan sends plain s and the top fan
// s - 1 at every corner but its hub.
MeshPrimitive BevelledBodyList(const BevelledBody& body);

ModelMesh BevelledBodyMesh(const BevelledBody& body, const MeshMaterial& material);

}  // namespace orven::scenes::geom
