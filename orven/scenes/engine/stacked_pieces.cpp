// The stacked pieces: a plate with a boss round a hole, 225 degrees of it.
// The upper piece is its section swept 180 degrees about an axis tilted by
// one degree (sweep A) and on 45 degrees about the vertical (sweep B); the
// lower piece is the upper one turned over, with its own division of one
// cap; the second and third pairs are the first moved down.
#include "../geom/swept_grid.h"
#include "../geom/transform.h"
#include "left_group.h"

namespace orven::scenes {
namespace {

using geom::Vec3;

// Sweep A's rows are meridians 0 to 16 of the grid, sweep B's 16 to 32; the
// junction, meridian 16, is where the section is given.
constexpr int kRows = geom::kRunColumns;
constexpr int kLastMeridian = 2 * kRows;
const Vec3 kPivot{-5.353951, -0.369698, 1.215958};  // where the two axes cross
const Vec3 kTiltedAxis{-0.0162029, 0.9998477, 0.0064902};
constexpr double kStepA = 11.25, kStepB = 2.8125;

// The section's stations U0 to U22 and U23 on U0: position in the junction
// row, texture u along the section on sweep A and on sweep B, and the
// coordinate both caps give the station.
struct Station {
    Vec3 junction;
    double u_a, u_b, cap_u, cap_v;
};
const Station kStations[] = {
    {{-5.06671, -0.711118, 1.1009}, 0, 0, 0.649855, 1},
    {{-5.06758, -0.688922, 1.10125}, 0.0123203, 0.0123203, 0.650717, 0.920046},
    {{-5.0668, -0.666924, 1.10094}, 0.0245296, 0.0245296, 0.648811, 0.840913},
    {{-5.06003, -0.647946, 1.09823}, 0.035806, 0.035806, 0.636962, 0.773056},
    {{-5.05371, -0.63762, 1.0957}, 0.0426636, 0.0426636, 0.626114, 0.736315},
    {{-5.04999, -0.633249, 1.09421}, 0.0459536, 0.0459536, 0.619765, 0.720833},
    {{-5.03805, -0.625159, 1.08942}, 0.0543809, 0.0543808, 0.599564, 0.692522},
    {{-5.02291, -0.6157, 1.08336}, 0.0648391, 0.0648391, 0.573966, 0.659496},
    {{-5.00941, -0.611267, 1.07795}, 0.0732696, 0.0732696, 0.551258, 0.644454},
    {{-4.9865, -0.608261, 1.06877}, 0.0870584, 0.0870584, 0.512837, 0.635182},
    {{-4.96908, -0.606855, 1.06179}, 0.0974939, 0.0974938, 0.483651, 0.631302},
    {{-4.9486, -0.605997, 1.05359}, 0.109738, 0.109738, 0.449357, 0.629599},
    {{-4.85023, -0.604255, 1.01418}, 0.168518, 0.168518, 0.284687, 0.629987},
    {{-4.72937, -0.600065, 0.965767}, 0.240764, 0.240764, 0.0823136, 0.623088},
    {{-4.7045, -0.599584, 0.955804}, 0.255626, 0.255626, 0.0406789, 0.623038},
    {{-4.68019, -0.599459, 0.946067}, 0.270148, 0.270148, 0, 0.624234},
    {{-4.683, -0.426096, 0.947192}, 0.366309, 0.366309, 5.96046e-08, -3.57628e-07},
    {{-5.27786, -0.437624, 1.18549}, 0.721768, 0.721768, 0.995803, 0.00122914},
    {{-5.27862, -0.464153, 1.18579}, 0.736488, 0.736487, 0.997784, 0.096672},
    {{-5.27896, -0.490198, 1.18593}, 0.750933, 0.750933, 0.999066, 0.190402},
    {{-5.27897, -0.515833, 1.18593}, 0.765151, 0.765151, 0.999767, 0.282679},
    {{-5.2787, -0.541133, 1.18582}, 0.779183, 0.779183, 1, 0.373767},
    {{-5.27481, -0.715031, 1.18427}, 0.875654, 0.875654, 0.998206, 1},
    {{-5.06671, -0.711118, 1.1009}, 1, 1, 0, 0},
};

constexpr int kCapStations = 23;  // U0 to U22

// The spans between the sharp stations: boss wall, fillet and underside;
// outer edge; top face; hole wall; boss bottom face.
const std::vector<std::array<int, 2>> kSpans = {{0, 15}, {15, 16}, {16, 17}, {17, 22}, {22, 23}};
const std::vector<int> kSharp = {0, 15, 16, 17, 22, 23};

// The end cap of sweep B and the start cap of sweep A, as stations.
const std::vector<std::vector<int>> kEndCap = {
    {16, 14, 16, 15},
    {13, 14, 13, 16, 12, 16, 11, 16, 10, 16, 9,  16, 8,  16, 7,
     22, 6,  22, 5,  22, 4,  22, 3,  22, 2,  22, 1,  22, 0},
    {17, 22, 17, 16},
    {22, 17, 22, 18, 21, 19, 21, 20}};
std::vector<int> StartCap() {
    std::vector<int> fan;
    for (int i = 20; i >= 0; --i) fan.insert(fan.end(), {21, i});
    fan.insert(fan.end(), {21, 22});
    return fan;
}

// Row k of sweep A turns the junction back toward smaller azimuth about the
// tilted axis; row k of sweep B on toward larger azimuth about the vertical.
std::vector<geom::Affine> Meridians() {
    std::vector<geom::Affine> out;
    for (int k = 0; k <= kRows; ++k)
        out.push_back(geom::TurnAbout(kPivot, kTiltedAxis, (kRows - k) * kStepA));
    for (int k = 1; k <= kRows; ++k) out.push_back(geom::TurnAbout(kPivot, {0, 1, 0}, -k * kStepB));
    return out;
}

constexpr MeshMaterial kSlate{15, 0.101961f, 0.176471f, 0.215686f, 0.35f, 0.35f, 0.35f};
constexpr MeshMaterial kWhite{15, 0.988235f, 1, 1, 0.35f, 0.35f, 0.35f};

struct Upper {
    ModelMesh mesh;
    std::vector<MeshVertex> end_cap;  // by station
};

Upper BuildUpper() {
    std::vector<Vec3> section;
    for (const Station& s : kStations) section.push_back(s.junction);
    const geom::SweptGrid grid({section, Meridians(), kSharp});
    Upper upper;
    auto cap = [&](int i, int k) {
        return grid.FaceVertex(i, k, kStations[i].cap_u, kStations[i].cap_v);
    };
    for (int i = 0; i < kCapStations; ++i) upper.end_cap.push_back(cap(i, kLastMeridian));
    std::vector<MeshPrimitive> blocks = geom::TwoSectorStrips(
        {kSpans, kEndCap, {StartCap()}},
        [&](geom::Node n, int sweep, int band) {
            const Station& s = kStations[n.i];
            return grid.Vertex(n.i, sweep * kRows + n.k, band, sweep == 1 ? s.u_b : s.u_a,
                               double(n.k) / kRows);
        },
        cap);
    upper.mesh = {true, {{kSlate, std::move(blocks)}}};
    return upper;
}

const Upper& UpperPiece() {
    static const Upper upper = BuildUpper();
    return upper;
}

// The turn-over: a half-turn about a horizontal line along the opening and a
// slide of 0.000472 along it.
geom::Affine TurnOver() {
    geom::Affine a;
    const double c = 0.999727, s = 0.023373;
    a.m[0][0] = -c, a.m[0][1] = 0, a.m[0][2] = -s;
    a.m[1][0] = 0, a.m[1][1] = -1, a.m[1][2] = 0;
    a.m[2][0] = -s, a.m[2][1] = 0, a.m[2][2] = c;
    a.t = {-10.66719, -1.431843, -0.125152};
    return a;
}

// The lower piece's own division of the turned end cap, as stations.
const std::vector<int> kLowerCap[] = {{0, 1, 22, 17, 21, 18, 21, 19, 21, 20},
                                      {17, 1, 17, 2,  17, 3,  17, 4,  17, 5,  17, 6,  17, 7,  17, 8,
                                       17, 9, 17, 10, 17, 11, 17, 12, 17, 13, 17, 14, 16, 14, 15}};

ModelMesh BuildLower() {
    const Upper& upper = UpperPiece();
    const geom::Affine turn = TurnOver();
    ModelMesh lower = geom::Transformed(upper.mesh, turn);
    auto& blocks = lower.runs[0].blocks;
    blocks.erase(blocks.begin(), blocks.begin() + kEndCap.size());
    std::vector<MeshPrimitive> cap;
    for (const auto& stations : kLowerCap) {
        MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
        for (int i : stations) block.vertices.push_back(geom::Moved(upper.end_cap[i], turn));
        cap.push_back(std::move(block));
    }
    blocks.insert(blocks.begin(), cap.begin(), cap.end());
    lower.runs[0].material = kWhite;
    return lower;
}

const ModelMesh& LowerPiece() {
    static const ModelMesh lower = BuildLower();
    return lower;
}

// The second and third pairs stand this far below the first.
ModelMesh InPair(const ModelMesh& first, int pair) {
    constexpr double kDrop[] = {0, -0.553174, -1.106344};
    return geom::Transformed(first, geom::Affine::Translation({0, kDrop[pair], 0}));
}

}  // namespace

const ModelMesh& StackedUpper(int pair) {
    static const ModelMesh pairs[] = {UpperPiece().mesh, InPair(UpperPiece().mesh, 1),
                                      InPair(UpperPiece().mesh, 2)};
    return pairs[pair];
}

const ModelMesh& StackedLower(int pair) {
    static const ModelMesh pairs[] = {LowerPiece(), InPair(LowerPiece(), 1),
                                      InPair(LowerPiece(), 2)};
    return pairs[pair];
}

}  // namespace orven::scenes
