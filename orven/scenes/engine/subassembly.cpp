/*
 * Builds a block and four capped cylinders in copy 2's position and places them in all five
 * copies. The builders work along the shared axes kLong, kShort and kMiddle, and Copies passes
 * their meshes through SubAssemblyMap. Function-local statics keep the results, so the first
 * request for a component builds every copy of it and later ones only index. Copies count from 1,
 * cylinder parts from 2.
 */
#include "subassembly.h"

#include <array>

#include "../geom/box.h"
#include "../geom/capped_tube.h"
#include "../geom/transform.h"
#include "../geom/vertex.h"

namespace orven::scenes {
namespace {

using geom::Vec3;

// r is stored by rows without the scale s, which SubAssemblyMap multiplies in; t is not scaled.
struct CopyMap {
    double s;
    double r[3][3];
    Vec3 t;
};

// Copy 2 onto copies 1, 3, 4 and 5.
constexpr CopyMap kMaps[5] = {
    {1,
     {{0.168754, 0.985641, 0.005878},
      {-0.985632, 0.168790, -0.006245},
      {-0.007147, -0.004740, 0.999963}},
     {1.910630, -1.556010, -0.029813}},
    {1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    {1,
     {{0.752329, 0.658753, 0.006717},
      {-0.658762, 0.752351, -0.001116},
      {-0.005789, -0.003585, 0.999977}},
     {4.620439, -6.061912, -2.243191}},
    {1.033388,
     {{-0.750820, -0.658903, -0.046002},
      {0.659561, -0.751650, 0.001166},
      {-0.035345, -0.029465, 0.998941}},
     {-3.076334, 2.121713, 0.418972}},
    {1.033388,
     {{0.659558, -0.751652, 0.001182},
      {0.750820, 0.658901, 0.046027},
      {-0.035375, -0.029470, 0.998940}},
     {2.450288, -0.703159, 0.371552}},
};

// The axes of copy 2: long, short and middle; eL x eS = -eM.
constexpr Vec3 kLong{0.751624, 0.659554, 0.007029};
constexpr Vec3 kShort{0.659563, -0.751648, 0.001164};
constexpr Vec3 kMiddle{-0.006050, -0.003762, 0.999975};

MeshMaterial Material(float r, float g, float b, float specular) {
    return {15, geom::Round6(r), geom::Round6(g), geom::Round6(b), specular, specular, specular};
}

ModelMesh BuildBlock() {
    const geom::BoxFrame frame{
        {-3.858297, 2.840530, 1.214486}, {kLong, kShort, kMiddle}, {0.383762, 0.095937, 0.191880}};
    // These index the frame's axis list, so they must keep its order; the corner triples below
    // follow it too.
    enum { L, S, M };
    // The last two numbers of a face place it on a grid of four columns and three rows: -S, +L and
    // +S share column 0.25 at rows 0, 1/3 and 2/3, and no two faces share a cell.
    const double third = 1 / 3.0;
    // Faces -M, -S, +L, +S, +M, -L in the order of their first strips.
    const std::array<geom::BoxFace, 6> faces = {{
        {M, -1, {-1, -1, -1}, L, 1, S, 1, 0, third},
        {S, -1, {-1, -1, -1}, M, 1, L, 1, 0.25, 0},
        {L, 1, {1, -1, -1}, M, 1, S, 1, 0.25, third},
        {S, 1, {1, 1, -1}, M, 1, L, -1, 0.25, 2 * third},
        {M, 1, {1, -1, 1}, L, -1, S, 1, 0.5, third},
        {L, -1, {-1, -1, 1}, M, -1, S, 1, 0.75, third},
    }};
    return geom::GridBox(frame, faces, SubDarkBlue());
}

// The cylinders of copy 2: end centres C0 (seam end) and C1, and radius; the
// axis runs along the short axis, the seam along the long one.
struct Cylinder {
    Vec3 c0, c1;
    double r;
};
// Each c1 must lie along +kShort from c0, since BuildCylinder keeps only their distance (about
// 0.076755 in the first row); swapped ends would send the cylinder the wrong way.
constexpr Cylinder kCylinders[4] = {
    {{-4.011328, 2.872892, 1.213684}, {-3.960701, 2.815201, 1.213772}, 0.047970},
    {{-3.779460, 2.907665, 1.215709}, {-3.728838, 2.849975, 1.215799}, 0.035977},
    {{-3.864821, 2.835985, 1.214432}, {-3.814197, 2.778295, 1.214521}, 0.035977},
    {{-3.945843, 2.762743, 1.213665}, {-3.895221, 2.705053, 1.213754}, 0.035977},
};

ModelMesh BuildCylinder(int part) {
    const Cylinder& c = kCylinders[part - 2];
    // Short x long gives +kMiddle, so long, across and axis form a right-handed set; the reverse
    // product would mirror it.
    const Vec3 across = geom::Cross(kShort, kLong);
    // Along the short axis itself, so that the side normals stay radial.
    const Vec3 axis = geom::Length(c.c1 - c.c0) * kShort;
    return geom::CappedTube16({c.c0, axis, c.r * kLong, c.r * across},
                              part == 2 ? SubDarkBlue() : SubYellow());
}

// A component of every copy: copy 2 built, the others mapped from it.
template <class Build>
std::array<ModelMesh, 5> Copies(Build build) {
    const ModelMesh original = build();
    std::array<ModelMesh, 5> out;
    for (int c = 1; c <= 5; ++c)
        out[c - 1] = c == 2 ? original : geom::Transformed(original, SubAssemblyMap(c));
    return out;
}

}  // namespace

geom::Affine SubAssemblyMap(int copy) {
    const CopyMap& k = kMaps[copy - 1];
    geom::Affine a;
    // The scale is folded in, so the columns for copies 4 and 5 have length 1.033388 and m is not
    // a pure rotation.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.m[i][j] = k.s * k.r[i][j];
    a.t = k.t;
    return a;
}

geom::Vec3 SubLong() { return kLong; }
geom::Vec3 SubShort() { return kShort; }
geom::Vec3 SubMiddle() { return kMiddle; }

// The axes become the matrix columns: local (1, 0, 0) lands on origin + kLong. The set is
// left-handed, so the map mirrors and reverses the winding of triangles given in local
// coordinates.
geom::Affine SubFrame(Vec3 origin) {
    geom::Affine a;
    const Vec3 axes[3] = {kLong, kShort, kMiddle};
    for (int j = 0; j < 3; ++j) {
        a.m[0][j] = axes[j].x;
        a.m[1][j] = axes[j].y;
        a.m[2][j] = axes[j].z;
    }
    a.t = origin;
    return a;
}

MeshMaterial SubDarkBlue() { return Material(0, 0, 77 / 255.f, 0.35f); }
MeshMaterial SubYellow() { return Material(1, 1, 0, 0.35f); }
MeshMaterial SubNearWhite() { return Material(252 / 255.f, 1, 1, 0.35f); }
MeshMaterial SubRed(int copy) {
    return Material(252 / 255.f, 0, 0, copy == 1 || copy == 4 ? 0.35f : 1.0f);
}
// The dull copy here is 2 alone, while SubRed's are 1 and 4, so the two choices cannot be merged.
MeshMaterial SubGrey(int copy) {
    return Material(119 / 255.f, 121 / 255.f, 121 / 255.f, copy == 2 ? 0.35f : 1.0f);
}

const ModelMesh& SubBlock(int copy) {
    static const std::array<ModelMesh, 5> meshes = Copies(BuildBlock);
    return meshes[copy - 1];
}

const ModelMesh& SubCylinder(int copy, int part) {
    // The first call builds all twenty meshes, whichever is asked for; the entries must stay in
    // part order, as part - 2 picks the row.
    static const std::array<std::array<ModelMesh, 5>, 4> meshes = {
        Copies([] { return BuildCylinder(2); }), Copies([] { return BuildCylinder(3); }),
        Copies([] { return BuildCylinder(4); }), Copies([] { return BuildCylinder(5); })};
    return meshes[part - 2][copy - 1];
}

}  // namespace orven::scenes
