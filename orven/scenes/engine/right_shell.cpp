// The dark-blue domed shell of the right-hand group: a 57-point section (the
// floor's lower face, the outer shell, the hole at the apex, the inner shell
// and the floor's upper face) swept through 225 degrees, open toward +z.
// Its walls are drawn by the run walks, floor sectors between them.
#include "../geom/swept_grid.h"
#include "right_group.h"

namespace orven::scenes {
namespace {

using geom::Mirror;
using geom::Node;
using geom::Walk;

const geom::Vec3 kAxis{5.5243, 0, 1.26091};
constexpr int kColumns = geom::kRunColumns;

// Section points: Ab (0), O0 ... O28 (1 ... 29), I0 ... I25 (30 ... 55), At
// (56); radius, height and texture u along the profile.
struct Point {
    double r, y, u;
};
const Point kProfile[] = {
    {0.00000, -0.02263, 0.00000}, {0.53922, -0.02746, 0.12292}, {0.54720, 0.90520, 0.33934},
    {0.54695, 0.91820, 0.34235},  {0.54645, 0.92546, 0.34404},  {0.54564, 0.92972, 0.34505},
    {0.54443, 0.93370, 0.34601},  {0.54275, 0.94011, 0.34755},  {0.53429, 0.98451, 0.35803},
    {0.52630, 1.01566, 0.36548},  {0.51584, 1.04586, 0.37288},  {0.50218, 1.07584, 0.38050},
    {0.48879, 1.09994, 0.38688},  {0.47346, 1.12392, 0.39345},  {0.45625, 1.14752, 0.40018},
    {0.43724, 1.17050, 0.40705},  {0.41648, 1.19262, 0.41403},  {0.39182, 1.21493, 0.42168},
    {0.36321, 1.23759, 0.43005},  {0.33390, 1.25902, 0.43838},  {0.30711, 1.27763, 0.44586},
    {0.28608, 1.29186, 0.45168},  {0.25329, 1.31053, 0.46032},  {0.21795, 1.32710, 0.46925},
    {0.18923, 1.33993, 0.47644},  {0.16339, 1.35061, 0.48283},  {0.13325, 1.36084, 0.49010},
    {0.10280, 1.36916, 0.49730},  {0.07326, 1.37443, 0.50415},  {0.01353, 1.38113, 0.51785},
    {0.01571, 1.31677, 0.53279},  {0.06818, 1.31108, 0.54483},  {0.09441, 1.30644, 0.55090},
    {0.12019, 1.29946, 0.55700},  {0.14595, 1.29069, 0.56321},  {0.17297, 1.27994, 0.56986},
    {0.20359, 1.26646, 0.57751},  {0.23547, 1.25100, 0.58561},  {0.26285, 1.23567, 0.59280},
    {0.28477, 1.22132, 0.59880},  {0.31271, 1.20158, 0.60664},  {0.34224, 1.17860, 0.61523},
    {0.36890, 1.15453, 0.62348},  {0.39649, 1.12394, 0.63297},  {0.41801, 1.09382, 0.64151},
    {0.43656, 1.06111, 0.65020},  {0.44866, 1.03846, 0.65613},  {0.45867, 1.01723, 0.66156},
    {0.46784, 0.98878, 0.66848},  {0.47746, 0.94445, 0.67900},  {0.47860, 0.93679, 0.68080},
    {0.47962, 0.92685, 0.68312},  {0.48053, 0.91473, 0.68594},  {0.48132, 0.90054, 0.68923},
    {0.48201, 0.88438, 0.69298},  {0.48162, 0.03438, 0.89021},  {0.00000, 0.03569, 1.00000}};
constexpr int Ab = 0, At = 56;
constexpr int O(int j) { return 1 + j; }
constexpr int I(int j) { return 30 + j; }
// The lower face, the outer shell, the hole wall, the inner shell, the upper face.
constexpr std::array<int, 2> kOuter{O(0), O(28)}, kInner{I(0), I(25)};
const std::vector<std::array<int, 2>> kRuns = {
    {Ab, O(0)}, kOuter, {O(28), I(0)}, kInner, {I(25), At}};
// The centres carry O27's u.
constexpr double kCentreU = 0.50415;

// v on the walls: m/16, but a staircase on the inner shell one sixteenth
// ahead, and 1/16 on both cut meridians from I19 down.
double WallV(int i, int m) {
    if (i >= I(19) && i <= I(25) && (m == 0 || m == kColumns)) return 1.0 / kColumns;
    if (i >= I(0) && i <= I(25) && m >= 1 && m < kColumns && (i - I(0)) - m >= 12)
        return (m + 1.0) / kColumns;
    return double(m) / kColumns;
}

// The cut faces map (r, y) to the texture affinely; O1, where u is 0, is
// stored a hair below it.
std::array<double, 2> FaceTex(int i) {
    if (i == O(1))
        return {-5.96046e-8, 0.983513 - 0.005689 * kProfile[i].r - 0.712051 * kProfile[i].y};
    const Point& p = kProfile[i];
    return {0.999453 - 1.851846 * p.r + 0.015332 * p.y, 0.983513 - 0.005689 * p.r - 0.712051 * p.y};
}

ModelMesh Build() {
    std::vector<std::array<double, 2>> ry;
    for (const Point& p : kProfile) ry.push_back({p.r, p.y});
    const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, ry),
                                geom::AzimuthMeridians(kAxis, 160, 14.0625, kColumns + 1),
                                {O(0), O(28), I(0), I(25)}});
    std::vector<MeshPrimitive> blocks;
    // A wall walk: its run found from its nodes.
    auto wall = [&](const Walk& w) {
        const int last = geom::RunHolding(kRuns, w)[1];
        blocks.push_back(geom::WalkStrip(w, [&](Node n) {
            return grid.Vertex(n.i, n.k, geom::RunBand(n.i, last), kProfile[n.i].u,
                               WallV(n.i, n.k));
        }));
    };
    // A floor walk: the centre's v is the strip's own.
    auto floor = [&](const Walk& w, double centre_v) {
        const int last = geom::RunHolding(kRuns, w)[1];
        blocks.push_back(geom::WalkStrip(w, [&](Node n) {
            const bool centre = n.i == Ab || n.i == At;
            return grid.Vertex(n.i, n.k, geom::RunBand(n.i, last),
                               centre ? kCentreU : kProfile[n.i].u,
                               centre ? centre_v : WallV(n.i, n.k));
        }));
    };
    auto face = [&](const std::vector<int>& points, int k) {
        blocks.push_back(geom::WalkStrip(geom::OnMeridian(points, k), [&](Node n) {
            const auto [u, v] = FaceTex(n.i);
            return grid.FaceVertex(n.i, n.k, u, v);
        }));
    };
    auto mirrored = [&](const Walk& w, const std::array<int, 2>& run) {
        wall(geom::Mirrored(w, run[0], run[1], Mirror::kBoth));
    };

    face({O(1),  O(2),  O(1),  O(3),  O(1),  O(4),  O(1),  O(5),  O(1),  O(6),  O(0),  O(7),  O(0),
          O(8),  O(0),  O(9),  O(0),  O(10), O(0),  O(11), I(24), O(11), I(23), O(11), I(22), O(11),
          I(21), O(11), I(20), O(11), I(19), O(12), I(18), O(12), I(17), O(13), I(16), O(14), I(15),
          O(14), I(14), O(15), I(13), O(16), I(12), O(17), I(11), O(18), I(10), O(19), I(10), O(20),
          I(9),  O(20), I(8),  O(21), I(7),  O(22), I(6),  O(23), I(5),  O(24), I(4),  O(25), I(3),
          O(26), I(2),  O(27), I(1),  O(27), I(0),  O(27), O(28)},
         kColumns);
    face({O(0), I(24), O(0), I(25), O(0), At, O(0), Ab}, kColumns);
    mirrored(geom::FirstFrame(kOuter[0], kOuter[1]), kOuter);
    mirrored(geom::SecondFrame(kOuter[0], kOuter[1]), kOuter);
    mirrored(geom::FirstFrame(O(28), I(0)), {O(28), I(0)});
    mirrored(geom::FirstFrame(kInner[0], kInner[1]), kInner);
    mirrored(geom::SecondFrame(kInner[0], kInner[1]), kInner);
    floor({{I(25), 16}, {I(25), 15}, {At, 0}, {I(25), 15}, {I(25), 14}}, 15.0 / kColumns);
    floor({{O(0), 16}, {Ab, 0}, {O(0), 15}, {Ab, 0}, {O(0), 14}}, 15.0 / kColumns);
    face({O(28), I(1), O(28), I(0)}, 0);
    face({I(1),  O(28), I(1),  O(27), I(2),  O(26), I(3),  O(25), I(4),  O(24), I(5),  O(23),
          I(6),  O(22), I(7),  O(21), I(8),  O(21), I(9),  O(20), I(9),  O(19), I(10), O(18),
          I(11), O(17), I(12), O(16), I(13), O(15), I(14), O(15), I(15), O(14), I(16), O(13),
          I(17), O(13), I(18), O(12), I(19), O(12), I(20), O(12), I(21), O(12), I(22), O(12),
          I(23), O(12), I(24), O(11), I(25), O(10), I(25), O(9),  I(25), O(8),  I(25), O(7),
          O(0),  O(6),  O(0),  O(5),  O(0),  O(4),  O(0),  O(3),  O(0),  O(2),  O(0),  O(1)},
         0);
    face({I(25), O(0), I(25), Ab, I(25), At}, 0);
    floor({{I(25), 0}, {At, 0}, {I(25), 0}, {I(25), 1}}, 1);
    floor({{O(0), 0}, {O(0), 1}, {O(0), 0}, {Ab, 0}}, 0);
    // The series: each level of both shells with one sector of both floor faces.
    for (int g = 1; g < kColumns - 2; ++g) {
        wall(geom::Level(kOuter[0], kOuter[1], g));
        wall(geom::Level(kInner[0], kInner[1], g));
        const double v = (g + 1.0) / kColumns;
        floor({{I(25), g}, {At, g}, {I(25), g}, {I(25), g + 1}}, v);
        floor({{O(0), g}, {O(0), g + 1}, {O(0), g}, {Ab, g}}, v);
    }
    wall(geom::Closing(kOuter[0], kOuter[1]));
    wall(geom::Closing(kInner[0], kInner[1]));

    const MeshMaterial kBlue{15, 0, 0, 0.301961f, 0.35f, 0.35f, 0.35f};
    return {true, {{kBlue, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& RightShell() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
