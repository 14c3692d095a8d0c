// The capsule bodies (2, 20) and the cones (8, 13) of the life-support scene.
#include <cstdlib>

#include "../geom/capsule_body.h"
#include "../geom/cone.h"
#include "../geom/transform.h"
#include "records.h"

namespace orven::scenes::eclss {

ModelMesh CapsuleMesh(int n) {
    switch (n) {
        case 2:
            return geom::CapsuleBody(geom::Affine::FromRows({{-0.971051, -0.006585, -0.000190},
                                                             {-0.006061, 0.886009, -0.194410},
                                                             {0.003183, -0.402626, -0.427811}},
                                                            {-6.319112, 1.444191, -2.250321}),
                                     {15, 0.238431f, 0.95f, 0.227255f, 0.05f, 0.05f, 0.05f});
        case 20:
            return geom::CapsuleBody(
                geom::Affine::FromRows(
                    {{-0.616951, 0, 0}, {0, -0.539662, 0.198593}, {0, 0.251648, 0.425884}},
                    {7.333122, 1.223395, -2.016005}),
                Plain(0.596471f, 0.638824f, 0.9f));
        default: std::abort();  // not a capsule of the scene
    }
}

ModelMesh ConeMesh(int n) {
    if (n == 13) {
        // The same cone moved down and toward +z.
        return geom::Transformed(Record(8),
                                 geom::Affine::Translation({0.16863, -7.24703, 3.29319}));
    }
    if (n != 8) std::abort();  // not a cone of the scene
    // The seam triangle's R15 is stored a hair inside -1/16.
    return geom::Cone16({{-10.597706, 9.322796, -5.771465},
                         {-7.86038, 9.33938, -5.7797},
                         {-0.000232, -0.413716, -0.910406},
                         0.937534,
                         -0.0624999},
                        {15, 0.305882f, 0.65f, 0.632157f, 0.35f, 0.35f, 0.35f});
}

}  // namespace orven::scenes::eclss
