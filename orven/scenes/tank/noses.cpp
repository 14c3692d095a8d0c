#include "noses.h"

#include <iterator>

#include "../geom/bevelled_body.h"
#include "materials.h"

namespace orven::scenes::tank {
namespace {

using geom::BevelPoints;

// Meridians at 8k degrees from +x toward +z; meridian 0 (on +x) has s = 0.
constexpr double kFirstMeridian = 0;
constexpr int kSeam = 0;

// A nose ring: which points, y, radius before the stretch, half-gap
// (degrees), normal elevation, normal turn (degrees), t.
struct Ring {
    BevelPoints points;
    double y, r, gap, elevation, turn, t;
};

constexpr BevelPoints kStation = BevelPoints::kAtStation, kPair = BevelPoints::kPaired,
                      kMid = BevelPoints::kMidway, kApex = BevelPoints::kApex;

// Both noses turn their pair normals by the right nose's offsets (1.998 to 2
// degrees): the left nose's own 2 degrees differ from them by less than its
// rounding.
constexpr Ring kLeft[] = {
    {kStation, 4.11516, 0.520899, 0, -85.7364, 0, 0.106899},
    {kPair, 4.11839, 0.553150, 0.2336, -78.2343, 1.998, 0.113438},
    {kPair, 4.12760, 0.580498, 0.4112, -63.3045, 1.9989, 0.119897},
    {kPair, 4.14137, 0.598774, 0.5209, -39.4792, 1.9996, 0.125422},
    {kPair, 4.15762, 0.605192, 0.5579, -5.9584, 2, 0.129231},
    {kPair, 4.16534, 0.603785, 0.5498, 15.3525, 2, 0.130233},
    {kPair, 4.40119, 0.516973, 0.6422, 20.1974, 2, 0.162490},
    {kPair, 4.63704, 0.430163, 0.7718, 20.1974, 2, 0.241451},
    {kPair, 4.87288, 0.343356, 0.9669, 20.1974, 2, 0.514236},
    {kPair, 5.10873, 0.256556, 1.2941, 20.1974, 2, 0.845025},
    {kPair, 5.34458, 0.169773, 1.9558, 20.1974, 2, 0.943936},
    {kMid, 5.58043, 0.083060, 4, 24.4792, 4, 0.981444},
    {kMid, 5.58895, 0.078040, 4, 43.0151, 4, 0.982768},
    {kMid, 5.60273, 0.059729, 4, 63.3207, 4, 0.987052},
    {kMid, 5.61193, 0.032325, 4, 78.2423, 4, 0.993076},
    {kApex, 5.61516, 0, 0, 90, 0, 1},
};

constexpr Ring kRight[] = {
    {kStation, 4.11516, 0.5208988, 0, -85.7364, 0, 0.106899},
    {kPair, 4.11839, 0.5531504, 0.23357, -78.2343, 1.998, 0.113438},
    {kPair, 4.12759, 0.5804982, 0.41125, -63.3045, 1.9989, 0.119897},
    {kPair, 4.14137, 0.5987740, 0.52092, -39.4792, 1.9996, 0.125422},
    {kPair, 4.15761, 0.6051918, 0.55786, -5.9584, 2, 0.129231},
    {kPair, 4.16534, 0.6037849, 0.54983, 15.3525, 2, 0.130233},
    {kPair, 4.40118, 0.5169729, 0.64216, 20.1974, 2, 0.16249},
    {kPair, 4.63703, 0.4301630, 0.77176, 20.1974, 2, 0.241451},
    {kPair, 4.87288, 0.3433563, 0.96689, 20.1974, 2, 0.514236},
    {kPair, 5.10873, 0.2565563, 1.29407, 20.1974, 2, 0.845025},
    {kPair, 5.34458, 0.1697737, 1.95576, 20.1974, 2, 0.943936},
    {kMid, 5.58043, 0.0830607, 4, 24.4792, 4, 0.981444},
    {kMid, 5.58895, 0.0780412, 4, 43.0151, 4, 0.982768},
    {kMid, 5.60273, 0.0597291, 4, 63.3207, 4, 0.987052},
    {kMid, 5.61193, 0.0323263, 4, 78.2423, 4, 0.993076},
    {kApex, 5.61516, 0, 0, 90, 0, 1},
};
static_assert(std::size(kLeft) == std::size(kRight));

// Rings stretched along x by `stretch`, their normals' x divided by it.
template <size_t N>
ModelMesh Build(const Ring (&rings)[N], double cx, double cz, double stretch) {
    geom::BevelledBody body{cx, cz, stretch, 1, stretch, 1, kFirstMeridian, kSeam, {}};
    for (const Ring& r : rings)
        body.rings.push_back({r.points, r.y, r.r, r.gap, r.elevation, r.turn, r.t});
    return geom::BevelledBodyMesh(body, kWhite);
}

}  // namespace

const ModelMesh& Nose(Column column) {
    static const ModelMesh left = Build(kLeft, -3.20002, 2.67926, 1.00061);
    static const ModelMesh right = Build(kRight, 3.199983, 2.679256, 1.0006095);
    return column == Column::kLeft ? left : right;
}

}  // namespace orven::scenes::tank
