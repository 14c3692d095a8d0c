// The trough (part 6): each copy against its own description, closed over
// its T-junctions, and the walls' blocks the copies share.
#include "scenes/engine/subassembly.h"
#include "subassembly_kit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

std::vector<Row> Rows() {
    return {
        {"EngineMesh38",
         []() -> const ModelMesh& { return SubTrough(2); },
         EngineMesh38,
         true,
         {{kDarkBlue,
           Layout({102, 74, 69, 65, 61,  57, 53, 48, 4,  4,  4,   4,   4,  16, 22, 64, 4,  24, -9,
                   14,  39, -3, 50, 13,  4,  41, 10, 4,  4,  173, 69,  65, 61, 57, 53, 48, 43, 4,
                   11,  4,  16, 20, 4,   22, 4,  18, 30, 4,  22,  20,  4,  24, 4,  19, 12, -6, 12,
                   18,  -3, 8,  10, 167, 65, 61, 57, 53, 49, 45,  167, 65, 61, 57, 53, 49, 45})}},
         2280,
         1158,
         {-4.60156, 2.65189, 0.950867},
         {-3.71851, 3.51639, 1.21641},
         1.5e-5,
         99},
    };
}

class Trough : public ::testing::TestWithParam<Row> {};

TEST_P(Trough, MatchesItsTableRow) {
    ExpectRow(GetParam());
    EXPECT_EQ(UnpairedSplitEdges(GetParam().mesh()), 0);
}

INSTANTIATE_TEST_SUITE_P(Part6, Trough, ::testing::ValuesIn(Rows()), Name);

TEST(Trough, CarriesTheStatedVertices) {
    using T = std::array<float, 2>;
    const Telling cases[] = {
        {"E38 block 0",
         {-4.41093, 2.8636, 0.951035},
         Vec3{0.00605016, 0.00376193, -0.999975},
         T{0, 0.0333333f},
         1.5e-5,
         4e-6},
        {"E38 block 24",
         {-4.27019, 2.66408, 1.21133},
         Vec3{-0.751624, -0.659554, -0.00703059},
         T{0, 0},
         1.5e-5,
         4e-6},
        {"E38 block 29",
         {-4.24148, 2.66771, 1.21152},
         Vec3{0.659563, -0.751648, 0.00116337},
         T{0.75, 0.0333333f},
         1.5e-5,
         4e-6},
        {"E38 block 36",
         {-4.05277, 3.50807, 1.13542},
         Vec3{0.751624, 0.659554, 0.00703052},
         T{0, 0},
         1.5e-5,
         4e-6},
        {"E38 block 61",
         {-4.2751, 2.72443, 1.19113},
         Vec3{-0.656569, 0.747119, 0.103585},
         T{0.766667f, 0.1f},
         1.5e-5,
         4e-6},
        {"E38 block 68",
         {-4.04489, 3.44391, 1.19523},
         Vec3{0.655302, -0.747907, 0.105899},
         T{0.233333f, 0.9f},
         1.5e-5,
         4e-6},
    };
    for (const Telling& t : cases) ExpectTelling(SubTrough(2), t);
}

}  // namespace
}  // namespace orven::scenes
