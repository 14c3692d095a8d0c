// The flanged cup: a 25-point section swept through 225 degrees in 16
// columns, its inner wall white, everything else cyan.
#include "../geom/swept_grid.h"
#include "../geom/vertex.h"
#include "left_group.h"

namespace orven::scenes {
namespace {

using geom::Mirror;
using geom::Walk;

const geom::Vec3 kAxis{-5.35557, 0, 1.29486};
constexpr double kFirstMeridian = 23.170, kStep = -14.0625;
constexpr int kMeridians = 17;

// P0 ... P24 and P0 again, (r, y), clockwise with r to the right.
const std::vector<std::array<double, 2>> kSection = {
    {0.02066, -2.55182}, {0.02066, -2.43882}, {0.71280, -2.43264}, {0.70678, -0.51950},
    {0.70857, -0.46563}, {0.71076, -0.41869}, {0.71340, -0.37918}, {0.71651, -0.34762},
    {0.72013, -0.32450}, {0.72428, -0.31033}, {0.76242, -0.23765}, {0.81837, -0.14141},
    {0.87882, -0.04434}, {0.93046, 0.03082},  {0.96000, 0.06134},  {1.01748, 0.06180},
    {1.21425, 0.06134},  {1.21425, -0.03047}, {1.03651, -0.03113}, {0.98825, -0.04460},
    {0.82580, -0.32004}, {0.82361, -0.33468}, {0.82223, -0.36783}, {0.82154, -0.41737},
    {0.82933, -2.54917}, {0.02066, -2.55182}};
const std::vector<int> kCreases = {0, 1, 2, 14, 16, 17, 19, 24, 25};

// Section points of the flat faces' strips.
const std::vector<int> kStartFace[] = {
    {2,  1,  2,  0,  2,  24, 6,  24, 7,  24, 8,  24, 9,  24, 10, 24, 11, 23,
     11, 22, 11, 21, 11, 20, 12, 19, 13, 19, 14, 19, 15, 18, 16, 18, 17},
    {2, 6, 2, 5, 2, 4, 2, 3}};
const std::vector<int> kEndFace[] = {
    {5, 3, 5, 4},
    {2,  3,  2,  5,  2,  6,  2,  7,  2,  8,  2,  9,  2,  10, 2,  11, 23, 11,
     22, 11, 21, 11, 20, 12, 20, 13, 20, 14, 19, 15, 18, 15, 17, 15, 16},
    {2, 23, 2, 24, 2, 0, 2, 1}};

ModelMesh Build() {
    const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, kSection),
                                geom::AzimuthMeridians(kAxis, kFirstMeridian, kStep, kMeridians),
                                kCreases});
    std::vector<MeshPrimitive> cyan, white;
    auto run = [&](std::vector<MeshPrimitive>& out, const Walk& w, int l) {
        out.push_back(geom::RunStrip(grid, w, l));
    };
    auto face = [&](const std::vector<int>& points, int k) {
        cyan.push_back(geom::FaceStrip(grid, points, k));
    };
    // The runs' inner cells go level by level into the corner of the last
    // meridian and the run's first band.
    auto level = [&](std::vector<MeshPrimitive>& out, int f, int l, int m) {
        run(out, geom::Mirrored(geom::Level(f, l, m), f, l, Mirror::kBoth), l);
    };
    auto frames = [&](std::vector<MeshPrimitive>& out, int f, int l) {
        run(out, geom::FirstFrame(f, l), l);
        run(out, geom::SecondFrame(f, l), l);
    };
    auto band = [&](int j) { run(cyan, geom::FirstFrame(j, j + 1), j + 1); };

    for (const auto& points : kStartFace) face(points, 0);
    frames(cyan, 19, 24);  // the shoulder and outer wall
    frames(cyan, 17, 19);  // under the flange
    band(16);  // the flange's rim
    frames(cyan, 14, 16);  // the flange's top
    frames(cyan, 12, 14);  // the mouth's inner edge
    level(cyan, 19, 24, 3);
    level(cyan, 19, 24, 2);
    band(1);  // the floor's top
    band(0);  // the hole
    band(24);  // the underside
    for (const auto& points : kEndFace) face(points, kMeridians - 1);
    level(cyan, 19, 24, 1);
    // The white inner wall, P2 to P12.
    level(white, 2, 12, 1);
    run(white, geom::SecondFrame(2, 12), 12);
    level(white, 2, 12, 2);
    run(white, geom::FirstFrame(2, 12), 12);
    for (int m = 3; m <= 8; ++m) level(white, 2, 12, m);

    const MeshMaterial kCyan{15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
    const MeshMaterial kWhite{15, 1, 1, 1, 0.35f, 0.35f, 0.35f};
    return {false, {{kCyan, std::move(cyan)}, {kWhite, std::move(white)}}};
}

}  // namespace

const ModelMesh& FlangedCup() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
