#include "skirts.h"

#include <cmath>
#include <iterator>

#include "../geom/bevelled_body.h"
#include "materials.h"

namespace orven::scenes::tank {
namespace {

using geom::BevelPoints;
using geom::BevelRing;

// The skirts' rings are 1.000609 times as wide along x as along z; the
// normals divide by the root of that along x and multiply along z.
constexpr double kWidthRatio = 1.000609;

// Stations at 4 + 8k degrees from +x toward +z; station 22 (on -x) has s = 0.
constexpr double kFirstStation = 4;
constexpr int kSeam = 22;
constexpr double kTurn = 2;  // a pair point's normal, from its station

// Left skirt: y, radius, half-gap (degrees), normal elevation, t.
struct LeftRing {
    double y, r, gap, elevation, t;
};
constexpr LeftRing kLeft[] = {
    {-10.0698, 0.748369, 0, -81.9613, 0.277217},
    {-10.0624, 0.787469, 0.1989, -68.4672, 0.287097},
    {-10.0413, 0.820622, 0.3527, -46.3912, 0.298989},
    {-10.0097, 0.842778, 0.4487, -23.5008, 0.311494},
    {-9.97235, 0.850558, 0.4812, -0.7322, 0.323218},
    {-9.93947, 0.844570, 0.4563, 15.4816, 0.331741},
    {-9.77197, 0.781552, 0.4931, 20.6069, 0.377231},
    {-9.60447, 0.718534, 0.5363, 20.6069, 0.438151},
    {-9.43697, 0.655517, 0.5879, 20.6069, 0.516754},
    {-9.26947, 0.592500, 0.6504, 20.6069, 0.608644},
    {-9.10197, 0.529484, 0.7278, 20.6069, 0.700671},
    {-8.93447, 0.466469, 0.8261, 21.3310, 0.779575},
    {-8.93004, 0.464675, 0.8137, 28.5795, 0.781464},
    {-8.89841, 0.442512, 0.6541, 46.3911, 0.797778},
    {-8.87727, 0.409350, 0.3827, 68.4671, 0.814820},
    {-8.86985, 0.370246, 0, 81.9613, 0.830921},
};

// Right skirt: y, radius along z, half-gap as a fraction of a turn, t. Its
// table rounds the elevations to 0.01 degree; both skirts take the left
// table's, so that their normals agree as the twins' do.
struct RightRing {
    double y, rz, gap, t;
};
constexpr RightRing kRight[] = {
    {-10.0698, 0.748141, 0, 0.277217},         {-10.0624, 0.787229, 0.0005526, 0.287097},
    {-10.0413, 0.820373, 0.0009798, 0.298989}, {-10.0097, 0.842522, 0.0012463, 0.311494},
    {-9.97235, 0.850299, 0.0013367, 0.323218}, {-9.93947, 0.844313, 0.0012674, 0.331741},
    {-9.77197, 0.781314, 0.0013697, 0.377231}, {-9.60447, 0.718316, 0.0014898, 0.438151},
    {-9.43697, 0.655317, 0.0016329, 0.516754}, {-9.26947, 0.592320, 0.0018066, 0.608644},
    {-9.10197, 0.529323, 0.0020215, 0.700671}, {-8.93447, 0.466327, 0.0022947, 0.779575},
    {-8.93004, 0.464533, 0.0022605, 0.781464}, {-8.89841, 0.442377, 0.0018170, 0.797778},
    {-8.87727, 0.409226, 0.0010631, 0.814820}, {-8.86985, 0.370132, 0, 0.830921},
};
static_assert(std::size(kLeft) == std::size(kRight));

BevelPoints Points(double gap) { return gap == 0 ? BevelPoints::kAtStation : BevelPoints::kPaired; }

geom::BevelledBody Frame(double cx, double cz, double sx, double sz) {
    const double root = std::sqrt(kWidthRatio);
    return {cx, cz, sx, sz, root, 1 / root, kFirstStation, kSeam, {}};
}

ModelMesh BuildLeft() {
    geom::BevelledBody body = Frame(-3.19998, 2.67926, 1.0003045, 0.9996956);
    for (const LeftRing& r : kLeft)
        body.rings.push_back({Points(r.gap), r.y, r.r, r.gap, r.elevation, kTurn, r.t});
    return geom::BevelledBodyMesh(body, kWhite);
}

// The right skirt's point k lies at parameter u = k / 45 (+- its gap) from -x
// toward +z, at angle 180 - 360 u: its point 22 - j is station j of the form.
ModelMesh BuildRight() {
    geom::BevelledBody body = Frame(3.200015, 2.679256, 1.0006095, 1);
    for (size_t i = 0; i < std::size(kRight); ++i) {
        const RightRing& r = kRight[i];
        const double gap = 360 * r.gap;
        body.rings.push_back({Points(gap), r.y, r.rz, gap, kLeft[i].elevation, kTurn, r.t});
    }
    return geom::BevelledBodyMesh(body, kWhite);
}

}  // namespace

const ModelMesh& Skirt(Column column) {
    static const ModelMesh left = BuildLeft();
    static const ModelMesh right = BuildRight();
    return column == Column::kLeft ? left : right;
}

}  // namespace orven::scenes::tank
