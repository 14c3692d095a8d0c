// The dark-blue domed shell: a 78-point wall section swept about a vertical
// axis in a 180-degree and a 45-degree sector that share one meridian,
// closed by two flat cut faces.
#include "../geom/swept_grid.h"
#include "left_group.h"

namespace orven::scenes {
namespace {

// The section is placed about this axis and the meridians turn about it, so both calls in Build
// must get the same point.
const geom::Vec3 kAxis{-5.350258, 0, 1.294679};
constexpr int kColumns = geom::kRunColumns;
// The 180-degree sector is meridians 0 to 16 of the grid, the 45-degree one
// meridians 16 to 32.
constexpr double kWideFrom = 158.170, kWideStep = 11.25, kNarrowStep = 2.8125;

// Profile points: radius, height, texture s on the swept wall. Point 77
// lies on point 0.
struct ProfilePoint {
    // s grows with the distance along the profile: the rise of 2.219 from point 0 to 1 takes
    // 0.221, the drop of 2.099 from 71 to 72 takes 0.209.
    double r, y, s;
};
// The order runs up the outside and over the dome to 33, back beneath it to 71, down the inner
// wall to 72 and round the base. Corners, runs and face strips all refer to points by index, so an
// inserted point shifts every later number in them. Point 77 repeats point 0 because the closing
// seam needs s = 1 as well as s = 0. No radius reaches zero, which leaves a narrow hole at the
// axis.
constexpr ProfilePoint kProfile[] = {
    {0.703400, -2.431210, 0},        {0.704144, -0.211962, 0.220968},
    {0.666518, -0.203554, 0.225113}, {0.648451, -0.196878, 0.227172},
    {0.630918, -0.187938, 0.229262}, {0.614160, -0.176485, 0.231400},
    {0.599720, -0.159165, 0.233724}, {0.590802, -0.152448, 0.234895},
    {0.583188, -0.149737, 0.235760}, {0.576878, -0.129113, 0.237923},
    {0.571875, -0.068656, 0.243967}, {0.570789, -0.042679, 0.246556},
    {0.567765, 0.892180, 0.339640},  {0.567475, 0.928299, 0.343237},
    {0.566573, 0.957833, 0.346179},  {0.564913, 0.979744, 0.348368},
    {0.555586, 1.034530, 0.353915},  {0.541618, 1.083390, 0.359007},
    {0.523144, 1.130590, 0.364113},  {0.499162, 1.178706, 0.369557},
    {0.470668, 1.225167, 0.375111},  {0.440801, 1.266590, 0.380345},
    {0.410673, 1.301656, 0.385115},  {0.379182, 1.331700, 0.389642},
    {0.346160, 1.357330, 0.394024},  {0.311235, 1.378590, 0.398345},
    {0.274774, 1.395430, 0.402621},  {0.237721, 1.408370, 0.406821},
    {0.200279, 1.416810, 0.410947},  {0.162244, 1.421350, 0.415075},
    {0.123944, 1.424280, 0.419217},  {0.084933, 1.425480, 0.423427},
    {0.045658, 1.425080, 0.427664},  {0.007775, 1.425810, 0.431751},
    {0.006916, 1.399980, 0.434325},  {0.007990, 1.350600, 0.439243},
    {0.026638, 1.352350, 0.441262},  {0.041602, 1.353350, 0.442880},
    {0.065730, 1.353500, 0.445483},  {0.095580, 1.352060, 0.448706},
    {0.126336, 1.349560, 0.452033},  {0.156997, 1.346520, 0.455355},
    {0.188566, 1.342430, 0.458785},  {0.219228, 1.336230, 0.462150},
    {0.247812, 1.328804, 0.465320},  {0.275488, 1.319270, 0.468453},
    {0.303962, 1.303937, 0.471884},  {0.335150, 1.280290, 0.475990},
    {0.367135, 1.250846, 0.480518},  {0.395874, 1.219440, 0.484921},
    {0.419782, 1.187810, 0.488992},  {0.440435, 1.154220, 0.493011},
    {0.458527, 1.117270, 0.497175},  {0.474099, 1.082760, 0.501000},
    {0.487107, 1.044900, 0.505023},  {0.498119, 0.984927, 0.511111},
    {0.500741, 0.958426, 0.513765},  {0.502576, 0.925820, 0.517017},
    {0.503756, 0.887907, 0.520794},  {0.504420, 0.845487, 0.525019},
    {0.508420, -0.032557, 0.612446}, {0.509220, -0.061113, 0.615291},
    {0.512605, -0.126725, 0.621834}, {0.516870, -0.155785, 0.624764},
    {0.522531, -0.167679, 0.626096}, {0.530105, -0.181793, 0.627722},
    {0.543781, -0.205258, 0.630485}, {0.560551, -0.221181, 0.632890},
    {0.578836, -0.234590, 0.635272}, {0.599127, -0.246310, 0.637753},
    {0.620932, -0.255517, 0.640278}, {0.641194, -0.264760, 0.642649},
    {0.640451, -2.363324, 0.851602}, {0.013320, -2.364450, 0.919255},
    {0.014307, -2.386350, 0.921438}, {0.013994, -2.407800, 0.923574},
    {0.014948, -2.429440, 0.925731}, {0.703400, -2.431210, 1}};
// These are exactly the ends of the runs below; a corner added here needs a run split at the same
// point.
const std::vector<int> kCorners = {0, 1, 8, 33, 35, 71, 72, 73, 76, 77};
// The smooth runs between the corners.
const std::vector<std::array<int, 2>> kRuns = {{0, 1},   {1, 8},   {8, 33},  {33, 35}, {35, 71},
                                               {71, 72}, {72, 73}, {73, 76}, {76, 77}};

// Profile points of the cut faces' strips: at 23.170 degrees (the narrow
// sector's last meridian), then at 158.170 degrees (the wide sector's first).
const std::vector<std::vector<int>> kNarrowEndFace = {
    {1,  2, 0,  3,  71, 4,  70, 5,  70, 6,  69, 7,  69, 8,
     68, 9, 68, 10, 67, 11, 15, 11, 14, 11, 13, 11, 12},
    {67, 15, 67, 16, 66, 17, 65, 18, 64, 18, 63, 18, 62, 18, 61, 18, 60, 18, 59, 18, 58, 18, 57, 18,
     56, 19, 55, 19, 54, 19, 53, 20, 52, 21, 51, 21, 50, 22, 49, 23, 48, 24, 47, 25, 46, 25, 45, 26,
     44, 27, 43, 28, 42, 29, 41, 29, 40, 30, 39, 31, 38, 32, 37, 32, 36, 32, 35, 33, 35, 34},
    {72, 73, 72, 74, 76, 74, 75},
    {72, 76, 72, 0, 72, 71}};
// A repeated point makes a triangle without area: in the first strip 33, 35, 33 vanishes and 35,
// 33, 34 is what shows. Both faces use point 0 and leave out its double, 77.
const std::vector<std::vector<int>> kWideEndFace = {
    {33, 35, 33, 34},
    {36, 35, 36, 33, 37, 32, 38, 31, 39, 30, 40, 30, 41, 29, 42, 28, 43, 27, 44,
     26, 45, 26, 46, 25, 47, 24, 48, 23, 49, 22, 50, 22, 51, 21, 52, 20, 53, 20,
     54, 20, 55, 19, 56, 19, 57, 19, 58, 64, 59, 63, 59, 62, 59, 61, 59, 60},
    {64, 19, 64, 18, 65, 17, 66, 16, 67, 15, 67, 14, 67, 13, 67, 12, 67, 11, 67, 10,
     67, 9,  68, 8,  68, 7,  69, 6,  69, 5,  70, 4,  71, 3,  72, 2,  0,  2,  1},
    {72, 0, 72, 76, 74, 76, 75},
    {72, 74, 72, 73}};

// The grid holds the geometry, while the strip builder asks for vertices through two callbacks,
// since wall and cut faces take their texture coordinates differently.
ModelMesh Build() {
    // s stays behind in kProfile and is looked up again by point index, so this copy must keep the
    // profile's order.
    std::vector<std::array<double, 2>> ry;
    for (const ProfilePoint& p : kProfile) ry.push_back({p.r, p.y});
    // Sixteen columns need seventeen meridians, here from 158.170 to 338.170 degrees.
    std::vector<geom::Affine> meridians =
        geom::AzimuthMeridians(kAxis, kWideFrom, kWideStep, kColumns + 1);
    // Starts one narrow step past the shared meridian, at 340.9825 degrees, and ends at 383.170,
    // which is 23.170. Starting at 338.170 would double meridian 16 and give a column of no width.
    const auto narrow = geom::AzimuthMeridians(
        kAxis, kWideFrom + kColumns * kWideStep + kNarrowStep, kNarrowStep, kColumns);
    meridians.insert(meridians.end(), narrow.begin(), narrow.end());
    const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, ry), meridians, kCorners});

    // The faces lay the profile's bounding rectangle onto the unit square.
    std::vector<MeshPrimitive> blocks = geom::TwoSectorStrips(
        {kRuns, kNarrowEndFace, kWideEndFace},
        [&](geom::Node n, int sector, int band) {
            // Sector 1 with k = 0 lands on meridian 16, as does sector 0 with k = 16, but the
            // texture restarts there at 0. Without the cast, integer division would give 0 for
            // every k below 16.
            return grid.Vertex(n.i, sector * kColumns + n.k, band, kProfile[n.i].s,
                               double(n.k) / kColumns);
        },
        [&](int i, int k) {
            // The literals are the profile's extremes: largest radius at point 1, greatest height
            // at 33, and the spans to the smallest radius at 34 and the lowest height at 0. Point
            // 1 thus gets 0 across and point 34 gets 1; a changed profile needs new numbers here.
            return grid.FaceVertex(i, k, (0.704144 - kProfile[i].r) / 0.697228,
                                   (1.425810 - kProfile[i].y) / 3.857020);
        });

    const MeshMaterial kBlue{15, 0, 0, 0.301961f, 0.35f, 0.35f, 0.35f};
    return {true, {{kBlue, std::move(blocks)}}};
}

}  // namespace

// The first call builds the mesh; later calls return a reference to the same object, which lasts
// until the program ends.
const ModelMesh& DomedShell() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
