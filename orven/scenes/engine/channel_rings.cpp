// The channel rings: a channel section, open toward the axis, bent through
// 225 degrees in 16 columns on a slightly squashed plan; the floor near-white,
// the rest cyan. The lower two rings are the top one moved down.
#include "../geom/swept_grid.h"
#include "../geom/transform.h"
#include "left_group.h"

namespace orven::scenes {
namespace {

using geom::Mirror;
using geom::Vec3;
using geom::Walk;

const Vec3 kAxis{-5.35582, 0, 1.29638};
const Vec3 kU{0.918446, 0, 0.395546};  // the start direction
const Vec3 kW{-0.395546, 0, 0.918446};  // a quarter turn on toward +z
constexpr double kSquash = 0.99611;  // of the plan along W
constexpr double kStep = -14.0625;
constexpr int kMeridians = 17;
constexpr double kDrop[] = {0, -0.56913, -1.12496};

// A to O around the section and A again: (distance along U, y).
enum Point { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, A2 };
const std::vector<std::array<double, 2>> kSection = {
    {1.03074, -0.51924},   {0.835681, -0.52032},  {0.836945, -0.557766}, {0.836088, -0.573631},
    {0.864246, -0.575567}, {0.891618, -0.576064}, {0.945497, -0.575203}, {0.97275, -0.575072},
    {0.970722, -0.864681}, {0.89399, -0.864606},  {0.868322, -0.864791}, {0.842576, -0.865402},
    {0.842697, -0.88302},  {0.842576, -0.919433}, {1.03074, -0.920153},  {1.03074, -0.51924}};
const std::vector<int> kCreases = {A, B, D, H, I, L, N, O, A2};

// Meridian k: the section turned by t = k * step on the squashed plan,
// rho cos(t) U + squash rho sin(t) W.
geom::Affine Meridian(int k) {
    const double t = geom::Radians(k * kStep), c = std::cos(t), s = std::sin(t);
    const Vec3 y{0, 1, 0};
    const Vec3 cols[3] = {c * kU.x * kU + kSquash * s * kU.x * kW + kW.x * kW,
                          y,  // U and W have no y part
                          c * kU.z * kU + kSquash * s * kU.z * kW + kW.z * kW};
    geom::Affine a;
    for (int col = 0; col < 3; ++col) {
        a.m[0][col] = cols[col].x;
        a.m[1][col] = cols[col].y;
        a.m[2][col] = cols[col].z;
    }
    a.t = kAxis - a.Linear(kAxis);
    return a;
}

// The cap strips' section points.
const std::vector<int> kStartCap[] = {{A, B, A, C, E, C, D},
                                      {A, E, A, F, A, G, A, H, O, I, O, J, O, K, O, M, O, N}};
const std::vector<int> kStartCapLower = {M, K, M, L};
const std::vector<int> kEndCap[] = {
    {K, M, K, L}, {N, M, N, K, N, J, N, I, O, I, A, H, B, G, B, F, B, E, C, E, D}};

ModelMesh Build() {
    std::vector<geom::Affine> meridians;
    for (int k = 0; k < kMeridians; ++k) meridians.push_back(Meridian(k));
    std::vector<Vec3> section;
    for (const auto& [rho, y] : kSection) section.push_back(kAxis + rho * kU + Vec3{0, y, 0});
    const geom::SweptGrid grid({section, meridians, kCreases});
    std::vector<MeshPrimitive> floor, cyan;
    auto run = [&](std::vector<MeshPrimitive>& out, const Walk& w, int l) {
        out.push_back(geom::RunStrip(grid, w, l));
    };
    auto cap = [&](const std::vector<int>& points, int k) {
        cyan.push_back(geom::FaceStrip(grid, points, k));
    };
    // The ring turns the other way round the section than the run walks'
    // own orientation: frames mirror across the section, levels across the
    // meridians.
    auto frame = [&](std::vector<MeshPrimitive>& out, Walk (*walk)(int, int), int f, int l) {
        run(out, geom::Mirrored(walk(f, l), f, l, Mirror::kSection), l);
    };
    auto level = [&](int f, int l, int m) {
        run(cyan, geom::Mirrored(geom::Level(f, l, m), f, l, Mirror::kMeridians), l);
    };
    using geom::FirstFrame;
    using geom::SecondFrame;

    frame(floor, FirstFrame, H, I);
    for (const auto& points : kStartCap) cap(points, 0);
    frame(cyan, FirstFrame, N, O);  // bottom face
    frame(cyan, FirstFrame, O, A2);  // outer wall
    frame(cyan, FirstFrame, A, B);  // top face
    frame(cyan, FirstFrame, B, D);  // tip of the upper flange
    frame(cyan, SecondFrame, B, D);
    frame(cyan, FirstFrame, D, H);  // underside of the upper flange
    frame(cyan, SecondFrame, D, H);
    cap(kStartCapLower, 0);
    frame(cyan, FirstFrame, I, L);  // top of the lower flange
    frame(cyan, SecondFrame, I, L);
    frame(cyan, FirstFrame, L, N);  // tip of the lower flange
    frame(cyan, SecondFrame, L, N);
    for (const auto& points : kEndCap) cap(points, kMeridians - 1);
    level(D, H, 1);
    level(I, L, 1);
    level(D, H, 2);

    const MeshMaterial kFloor{15, 0.988235f, 1, 1, 0.35f, 0.35f, 0.35f};
    const MeshMaterial kCyan{15, 0.0117647f, 0.823529f, 1, 0.35f, 0.35f, 0.35f};
    return {false, {{kFloor, std::move(floor)}, {kCyan, std::move(cyan)}}};
}

}  // namespace

const ModelMesh& ChannelRing(int ring) {
    static const ModelMesh top = Build();
    static const ModelMesh rings[] = {
        top,
        geom::Transformed(top, geom::Affine::Translation({0, kDrop[1], 0})),
        geom::Transformed(top, geom::Affine::Translation({0, kDrop[2], 0})),
    };
    return rings[ring];
}

}  // namespace orven::scenes
