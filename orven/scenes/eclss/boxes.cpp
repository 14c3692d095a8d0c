// The boxes of the life-support scene: the first half's placed by an origin
// corner and three edges, the second half's by a centre and edge lengths in
// the scene's tilted frame. Boxes 9, 22 and 23 are moved copies of 4, 18 and
// 22 to within 2e-5; each is built from its own placement.
#include <array>
#include <cstdlib>

#include "../geom/box_template.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

using geom::Vec3;

struct PlacedBox {
    int n;
    Vec3 origin, e1, e2, e3;
    MeshMaterial material;
};

// 0.9 c / 255 to six digits for the whole numbers c of each colour.
const PlacedBox kPlaced[] = {
    {3,
     {-7.01530, 8.30498, -6.18622},
     {2.06750, 0.01240, -0.00655},
     {-0.02172, 2.92202, -1.32786},
     {0.00062, 0.63501, 1.39739},
     Plain(0.0705882f, 0.469412f, 0.543529f)},
    {4,
     {-8.97760, 8.77552, -6.07178},
     {2.13693, 0.01281, -0.00675},
     {-0.00564, 0.75924, -0.34501},
     {0.00038, 0.39336, 0.86562},
     Plain(0.402353f, 0.875294f, 0.9f)},
    {7,
     {-3.03335, 10.19675, -6.81633},
     {1.18819, 0.00713, -0.00376},
     {-0.00925, 1.24502, -0.56578},
     {0.00046, 0.46892, 1.03189},
     Plain(0.423529f, 0.9f, 0.875294f)},
    {9,
     {-8.79397, 1.53871, -2.78324},
     {2.13692, 0.01281, -0.00676},
     {-0.00564, 0.75923, -0.34502},
     {0.00039, 0.39336, 0.86562},
     Plain(0.402353f, 0.875294f, 0.9f)},
    {12,
     {-3.16753, 1.38126, -2.81027},
     {-0.00346, -1.08175, 0.49158},
     {1.36760, -0.00385, 0.00115},
     {0.00046, 0.46892, 1.03189},
     Plain(0.423529f, 0.9f, 0.875294f)},
    {14,
     {-3.27895, 3.72913, -4.05106},
     {2.65911, 0.01593, -0.00842},
     {-0.02536, 3.41293, -1.55093},
     {0.00057, 0.58985, 1.29799},
     Plain(0.367059f, 0.0988235f, 0.109412f)},
    {18,
     {9.44063, 1.61131, -1.87771},
     {0.42072, 0, 0},
     {0, -0.53201, 0.24808},
     {0, -0.24061, -0.51598},
     kWhite},
    {21,
     {8.56086, 9.85628, -5.80475},
     {2.31604, 0, 0},
     {0, -3.22208, 1.50958},
     {0, -0.36476, -0.78593},
     Plain(0.592941f, 0.162353f, 0.504706f)},
    {22,
     {9.46707, 11.44580, -6.46360},
     {0.42073, 0, 0},
     {0, -0.53200, 0.24808},
     {0, -0.24060, -0.51599},
     kWhite},
    {23,
     {4.83846, 11.51250, -6.49470},
     {0.42073, 0, 0},
     {0, -0.53200, 0.24808},
     {0, -0.24060, -0.51599},
     kWhite},
};

// The scene axes turned 25 degrees about x.
const std::array<Vec3, 3> kTilted = {
    {{1, 0, 0}, {0, 0.906308, -0.422618}, {0, 0.422618, 0.906308}}};

struct FramedBox {
    int n;
    Vec3 centre, size;
    MeshMaterial material;
};

const FramedBox kFramed[] = {
    {27, {5.0, 1.2, -2.0}, {0.4207, 0.587, 0.5693}, kWhite},
    {28,
     {3.5039, 4.1015, -3.4975},
     {2.3513, 1.7255, 0.8672},
     Plain(0.194118f, 0.483529f, 0.155294f)},
    {29, {4.2386, 11.0584, -6.7416}, {0.6607, 0.6055, 0.8672}, kWhite},
    {30, {-1.0265, 11.075, -6.7493}, {0.6607, 0.6056, 0.8672}, kWhite},
    {34, {-0.9455, 1.0661, -2.2505}, {0.666, 1.3534, 1.1335}, kWhite},
    {37, {4.1796, 1.2049, -2.1609}, {0.666, 1.3534, 0.7707}, kWhite},
    {42,
     {4.6747, 8.2614, -5.4373},
     {2.0507, 3.9898, 0.8672},
     Plain(0.176471f, 0.218824f, 0.483529f)},
};

ModelMesh Single(const MeshMaterial& m, MeshPrimitive block) { return {true, {{m, {block}}}}; }

}  // namespace

ModelMesh BoxMesh(int n) {
    for (const PlacedBox& b : kPlaced)
        if (b.n == n) return Single(b.material, geom::Box(b.origin, b.e1, b.e2, b.e3));
    for (const FramedBox& b : kFramed)
        if (b.n == n)
            return Single(b.material,
                          geom::FramedBox({b.centre, kTilted, {b.size.x, b.size.y, b.size.z}}));
    std::abort();  // not a box of the scene
}

}  // namespace orven::scenes::eclss
