/*
 * Turns a fixed table of band heights, axes and materials into meshes, and hands them out by mesh
 * number. The first call to ColumnBand builds all 28 at once and keeps them until the program
 * ends; later calls only search the table. The table and the mesh list run in parallel, so a row's
 * index is also its mesh's index.
 */
#include "column_bands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "../geom/frustum_band.h"
#include "../geom/vec.h"
#include "materials.h"

namespace orven::scenes::tank {
namespace {

// A band ring is a regular 50-gon of radius 0.625 stretched along z so that
// it spans 1.25 in z as in x.
constexpr int kSides = 50;
constexpr double kHalfX = 0.625;
// With 50 sides the corners step by 7.2 degrees from the x axis, so none falls on the z axis: the
// nearest lie 3.6 degrees to either side and reach only cos(3.6 degrees) of the radius. Dividing
// by that cosine gives about 0.62624, which brings them out to 0.625.
double HalfZ() { return kHalfX / std::cos(geom::Radians(3.6)); }

struct Axis {
    double x, z;
};
// Each column's bands take the axis of their own table.
constexpr Axis kLeft = {-3.199985, 2.67926};
constexpr Axis kRight = {3.20001, 2.67926};
constexpr Axis kRightUpper = {3.2000135, 2.679259};

struct Band {
    int mesh;
    const MeshMaterial* material;
    Axis axis;
    double bottom, top;
};

// Orange bands are 0.1 high and dark ones about 0.08. Numbers skip 17 to 20, so a number is no
// index: mesh 21 is at index 14.
const Band kBands[] = {
    {3, &kOrange, kLeft, -7.81985, -7.71985},      {4, &kOrange, kLeft, -5.91985, -5.81985},
    {5, &kOrange, kLeft, -8.31985, -8.21985},      {6, &kOrange, kLeft, -4.41985, -4.31985},
    {7, &kDark, kLeft, -4.70985, -4.62985},        {8, &kDark, kLeft, 2.79015, 2.87015},
    {9, &kDark, kLeft, -6.20985, -6.12985},        {10, &kDark, kLeft, -7.70985, -7.62985},
    {11, &kDark, kLeft, -8.20985, -8.12985},       {12, &kDark, kLeft, 0.790145, 0.870152},
    {13, &kDark, kLeft, -8.70985, -8.62985},       {14, &kDark, kLeft, -9.20985, -9.12985},
    {15, &kDark, kLeft, -1.20985, -1.12985},       {16, &kDark, kLeft, -3.20985, -3.12985},
    {21, &kOrange, kRight, -7.81985, -7.71985},    {22, &kOrange, kRight, -5.91985, -5.81985},
    {23, &kOrange, kRight, -8.31985, -8.21985},    {24, &kOrange, kRight, -4.41985, -4.31985},
    {25, &kDark, kRight, -4.70985, -4.62985},      {26, &kDark, kRight, 2.79015, 2.87016},
    {27, &kDark, kRight, -6.20985, -6.12985},      {28, &kDark, kRight, -7.70985, -7.62985},
    {29, &kDark, kRight, -8.20985, -8.12985},      {30, &kDark, kRight, 0.79015, 0.870157},
    {31, &kDark, kRight, -8.70985, -8.62985},      {32, &kDark, kRight, -9.20985, -9.12985},
    {33, &kDark, kRightUpper, -1.20984, -1.12985}, {34, &kDark, kRightUpper, -3.20984, -3.12985},
};

std::vector<ModelMesh> Build() {
    std::vector<ModelMesh> meshes;
    for (const Band& b : kBands) {
        const geom::FrustumBand form = {kSides, 1,      b.axis.x, b.axis.z, b.bottom,
                                        b.top,  kHalfX, HalfZ(),  kHalfX,   HalfZ()};
        // One mesh is added for each row, in table order, because ColumnBand pairs the two by
        // index.
        meshes.push_back(geom::FrustumBandMesh(form, *b.material));
    }
    return meshes;
}

}  // namespace

const ModelMesh& ColumnBand(int mesh) {
    static const std::vector<ModelMesh> meshes = Build();
    for (size_t i = 0; i < std::size(kBands); ++i)
        if (kBands[i].mesh == mesh) return meshes[i];
    // Only the fixed entry points call this.
    std::fprintf(stderr, "no column band TankMesh%02d\n", mesh);
    std::abort();
}

}  // namespace orven::scenes::tank
