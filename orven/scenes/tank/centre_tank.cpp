/*
 * Builds one textured, single-material mesh: a profile of 58 levels turned about an axis in 16
 * columns. Build visits the columns in a set order and collects triangles from BottomFan, Bands
 * and TopFan. These get their vertices from Corner, which joins a position from the shared
 * ProfileBody with the normal and texture coordinates worked out from kProfile. Rings are numbered
 * as rows of that table, so the ring constants and the rows have to change together.
 */
#include "centre_tank.h"

#include <iterator>
#include <vector>

#include "../geom/profile_body.h"
#include "../geom/strip.h"
#include "../geom/vertex.h"
#include "materials.h"

namespace orven::scenes::tank {
namespace {

using geom::Vec3;

constexpr int kMeridians = 16;
constexpr int kBottom = 0, kTop = 57;
constexpr int kLastRing = 56;
constexpr int kCrease = 51;  // the ring where the slender tip begins
constexpr int kSeamRings = 49;  // rings 1 to 49 carry t = 1 and t = 0 on meridian 0
constexpr int kShiftStart = 43;  // ring 43 + m shifts its last m meridians back one t step
constexpr int kUnseamed = 50;  // from ring 50 on meridian 0 takes t of meridian 15

// Height, radius, texture s and profile normal (radial, axial) of a level.
struct Level {
    double y, r, s, a, b;
};
constexpr Level kProfile[] = {
    {-9.23738, 0, 0, 0, -1},
    {-9.09240, 1.03363, 0.0462627, 0.150009, -0.988685},
    {-9.05123, 1.28587, 0.0575912, 0.180206, -0.983629},
    {-9.00765, 1.50021, 0.0672856, 0.215895, -0.976417},
    {-8.96189, 1.69162, 0.0760084, 0.249556, -0.968360},
    {-8.91723, 1.85311, 0.0834348, 0.291219, -0.956656},
    {-8.87602, 1.97698, 0.0892205, 0.354542, -0.935040},
    {-8.83589, 2.07092, 0.0937480, 0.432706, -0.901535},
    {-8.79300, 2.15107, 0.0977767, 0.513155, -0.858296},
    {-8.74685, 2.22053, 0.101473, 0.608027, -0.793916},
    {-8.69794, 2.27620, 0.104756, 0.702571, -0.711613},
    {-8.64393, 2.32487, 0.107978, 0.779980, -0.625805},
    {-8.58298, 2.36827, 0.111293, 0.846593, -0.532241},
    {-8.51692, 2.40467, 0.114634, 0.893233, -0.449594},
    {-8.44902, 2.43572, 0.117942, 0.912513, -0.409047},
    {-8.38313, 2.46467, 0.121130, 0.930666, -0.365871},
    {-8.31539, 2.48827, 0.124308, 0.973108, -0.230350},
    {-8.23738, 2.49843, 0.127793, 0.997899, -0.0647920},
    {5.63612, 2.50000, 0.742338, 0.999981, 0.00615916},
    {5.76262, 2.49843, 0.747942, 0.999728, 0.0233297},
    {5.92153, 2.49298, 0.754986, 0.997951, 0.0639791},
    {6.00839, 2.48481, 0.758850, 0.995150, 0.0983694},
    {6.11416, 2.47385, 0.763561, 0.995901, 0.0904507},
    {6.45569, 2.44719, 0.778735, 0.994760, 0.102241},
    {6.63591, 2.42419, 0.786783, 0.986645, 0.162885},
    {6.81259, 2.38833, 0.794769, 0.975336, 0.220725},
    {6.98926, 2.34419, 0.802836, 0.968630, 0.248507},
    {7.31409, 2.25866, 0.817716, 0.965114, 0.261828},
    {7.46224, 2.21728, 0.824530, 0.961761, 0.273890},
    {7.74106, 2.13635, 0.837391, 0.958764, 0.284203},
    {7.87173, 2.09681, 0.843439, 0.951421, 0.307893},
    {8.00240, 2.05175, 0.849562, 0.935816, 0.352490},
    {8.13951, 1.99565, 0.856124, 0.918531, 0.395349},
    {8.39992, 1.87794, 0.868785, 0.915083, 0.403265},
    {8.58225, 1.79964, 0.877576, 0.906345, 0.422539},
    {8.67322, 1.75379, 0.882089, 0.878708, 0.477360},
    {8.78167, 1.69048, 0.887652, 0.854599, 0.519289},
    {8.89683, 1.61770, 0.893688, 0.839069, 0.544024},
    {9.00687, 1.54453, 0.899542, 0.826388, 0.563101},
    {9.10756, 1.47424, 0.904983, 0.812057, 0.583577},
    {9.20312, 1.40355, 0.910249, 0.794846, 0.606811},
    {9.29435, 1.33169, 0.915395, 0.775593, 0.631233},
    {9.37546, 1.26351, 0.920090, 0.753839, 0.657059},
    {9.45223, 1.19414, 0.924674, 0.733801, 0.679365},
    {9.54280, 1.10822, 0.930206, 0.721865, 0.692033},
    {9.66335, 0.991431, 0.937643, 0.713990, 0.700156},
    {9.79770, 0.858088, 0.946031, 0.701750, 0.712423},
    {9.91548, 0.735778, 0.953555, 0.675158, 0.737673},
    {10.0011, 0.637379, 0.959333, 0.638233, 0.769844},
    {10.1391, 0.462652, 0.969201, 0.637331, 0.770590},
    {10.2965, 0.280766, 0.979861, 0.621312, 0.783563},
    {10.3627, 0.189527, 0.984855, 0, 0},  // the crease: normals by triangle
    {10.4342, 0.154794, 0.988375, 0.880237, 0.474534},
    {10.4931, 0.119762, 0.991412, 0.846905, 0.531745},
    {10.5432, 0.0865570, 0.994077, 0.814579, 0.580053},
    {10.5909, 0.0500914, 0.996737, 0.771299, 0.636473},
    {10.6299, 0.0154500, 0.999046, 0.722114, 0.691775},
    {10.6448, 0, 1, 0.644467, 0.764632},
};
// Corner indexes the table with levels up to kTop, so 57 needs 58 rows.
static_assert(std::size(kProfile) == kTop + 1);

// Normals at the crease, below it (band 50) and above it (band 51): radial,
// axial and the sideways part toward the corner's own column.
constexpr double kBelowCrease[3] = {0.708077, 0.703513, 0.0607924};
constexpr double kAboveCrease[3] = {0.815812, 0.576919, 0.0401909};

const geom::ProfileBody& Body() {
    // Built at first use from heights and radii alone; texture s and the normals stay in kProfile,
    // where Corner reads them.
    static const geom::ProfileBody body = [] {
        std::vector<geom::ProfileLevel> levels;
        for (const Level& l : kProfile) levels.push_back({l.y, l.r});
        return geom::ProfileBody(0.000014, 2.67926, kMeridians, levels,
                                 {0.0000139775, -9.23738, 2.67926},
                                 {0.0000139654, 10.6448, 2.67926});
    }();
    return body;
}

// Texture column j of a ring corner on meridian k in column `column`.
int TextureColumn(int ring, int k, int column) {
    // Tested first, so from ring 50 up meridian 0 gives t = 1/16 in both columns that meet there.
    if (ring >= kUnseamed && k == 0) return kMeridians - 1;
    const int m = ring - kShiftStart;
    // On ring 45, m is 2, so meridians 14 and 15 count as 13 and 14 and get t = 3/16 and 2/16. The
    // last ring, 56, has m = 13 and shifts meridians 3 and up, so k - 1 can't go below zero.
    if (m >= 1 && k >= kMeridians - m) return k - 1;
    // Meridian 0 is shared by columns 0 and 15. Column 0 gets t = 1 there and column 15 gets t =
    // 0; without this, column 15 would run from near 0 back to 1 and squeeze almost the whole
    // texture into one column.
    if (k == 0 && ring <= kSeamRings && column == kMeridians - 1) return kMeridians;
    return k;
}

// The corner of a triangle in column `column` (and band `band`, for the
// crease) at level `level`, meridian `k`.
MeshVertex Corner(int level, int k, int column, int band) {
    const geom::ProfileBody& body = Body();
    // The last column asks for meridian 16, which wraps to 0, so the body closes on the nodes it
    // began with. TextureColumn relies on this, since it looks for the seam at k == 0.
    k %= kMeridians;
    const Level& l = kProfile[level];
    const Vec3 pos = body.Node(level, k);
    if (level == kBottom || level == kTop) {
        // All corners at a pole share one position, so t comes from the column instead of the
        // meridian: 15/16 for column 0, falling to 0 for column 15.
        const double t = (kMeridians - 1 - column) / double(kMeridians);
        // The bottom pole has one normal, straight down. At the top each fan has its own, turned
        // by 11.25 degrees, half of the 360/16 that a column spans.
        const Vec3 n = level == kBottom
                           ? Vec3{0, -1, 0}
                           : geom::ProfileBody::Normal(l.a, l.b, 0, body.Azimuth(column) + 11.25);
        return geom::MakeVertex(n, l.s, t, pos);
    }
    Vec3 n;
    if (level == kCrease) {
        // Ring 51 is the top of band 50 and the bottom of band 51, and only the band tells which
        // normal a corner needs. The table row holds zeros here, so it can't serve as a direction.
        const double* p = band < kCrease ? kBelowCrease : kAboveCrease;
        // The sideways part is positive on the column's first meridian and negative on its second,
        // so the two columns that meet at a crease node get different normals there.
        n = geom::ProfileBody::Normal(p[0], p[1], column == k ? p[2] : -p[2], body.Azimuth(k));
    } else {
        n = geom::ProfileBody::Normal(l.a, l.b, 0, body.Azimuth(k));
    }
    const double t = (kMeridians - TextureColumn(level, k, column)) / double(kMeridians);
    return geom::MakeVertex(n, l.s, t, pos);
}

// Triangles of column c, by kind, with its corner orders.
geom::Tri BottomFan(int c) {
    const MeshVertex b = Corner(kBottom, 0, c, 0);
    const MeshVertex lo = Corner(1, c, c, 0), hi = Corner(1, c + 1, c, 0);
    // The three orders are rotations of one another: the winding stays the same and only the
    // starting corner changes. TopFan does likewise.
    if (c == 0) return {b, hi, lo};
    if (c == 1) return {lo, b, hi};
    return {hi, lo, b};
}

geom::Tri TopFan(int c) {
    const MeshVertex t = Corner(kTop, 0, c, kLastRing);
    const MeshVertex lo = Corner(kLastRing, c, c, kLastRing);
    const MeshVertex hi = Corner(kLastRing, c + 1, c, kLastRing);
    if (c == 0) return {t, lo, hi};
    if (c == 1) return {lo, hi, t};
    return {hi, t, lo};
}

// Splits the quad between ring `band` and the next into two triangles. Column 0 cuts it from a to
// ub, the other columns from b to ua, so the choice of column changes the edges and not just the
// starting corner. The winding is the same in all three cases.
void Band(std::vector<geom::Tri>& out, int c, int band) {
    const MeshVertex a = Corner(band, c, c, band), b = Corner(band, c + 1, c, band);
    const MeshVertex ua = Corner(band + 1, c, c, band), ub = Corner(band + 1, c + 1, c, band);
    if (c == 0) {
        out.push_back({a, b, ub});
        out.push_back({a, ub, ua});
    } else if (c == 1) {
        out.push_back({ua, a, b});
        out.push_back({ua, b, ub});
    } else {
        out.push_back({b, ub, ua});
        out.push_back({b, ua, a});
    }
}

void Bands(std::vector<geom::Tri>& out, int c) {
    // Bands 1 to 55 give 110 triangles a column; the fans cover what lies between the end rings
    // and the poles.
    for (int band = 1; band < kLastRing; ++band) Band(out, c, band);
}

ModelMesh Build() {
    std::vector<geom::Tri> tris;
    // Columns 1, 15, 14, ... 2, then 0, each from the bottom pole up, but
    // column 0's fans stand second and after column 1.
    tris.push_back(BottomFan(1));
    tris.push_back(TopFan(0));
    Bands(tris, 1);
    tris.push_back(TopFan(1));
    tris.push_back(BottomFan(0));
    // Columns 0 and 1 are left out because their fans, and column 1's bands, are already in the
    // list.
    for (int c = kMeridians - 1; c >= 2; --c) {
        tris.push_back(BottomFan(c));
        Bands(tris, c);
        tris.push_back(TopFan(c));
    }
    // Only the bands of column 0 remain. With 112 triangles in each of 16 columns the list now
    // holds 1792.
    Bands(tris, 0);
    return {true, {{kOrange, {geom::List(tris)}}}};
}

}  // namespace

const ModelMesh& CentreTank() {
    // Built once, at the first call; later calls return the same mesh, so the reference stays
    // valid.
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes::tank
