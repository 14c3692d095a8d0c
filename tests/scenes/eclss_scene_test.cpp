// The life-support scene counted through the drawing calls of the dispatch.
#include <gtest/gtest.h>

#include "EclssTestKit.h"
#include "MeshChecks.h"
#include "SceneCensus.h"
#include "scenes/scene.h"
#include "scenes/scene_assets.h"

namespace orven::scenes::eclss_test {
namespace {

using testing::Census;
using testing::Count;

TEST(EclssScene, TheDispatchSendsTheWholeScene) {
    ModelScene scene;
    const Census c = Count([&] { scene.Draw(7); });
    EXPECT_EQ(c.lists + c.strips, 306);
    EXPECT_EQ(c.lists, 25);
    EXPECT_EQ(c.strips, 281);
    EXPECT_EQ(c.ends, 306);
    EXPECT_EQ(c.vertices, 14867);
    EXPECT_EQ(c.normals, 14867);
    // 43 first materials and a second one in each of the 14 pipes and sections.
    EXPECT_EQ(c.materials, 57);
    EXPECT_EQ(c.noops, 43);
    const float min[3] = {-10.60f, 0.01f, -7.52f}, max[3] = {11.07f, 11.92f, -1.10f};
    testing::ExpectBox(c.min, c.max, min, max, 0.005);
}

TEST(EclssScene, EachHalfCountsAsItsPiecesSay) {
    auto half = [](int from, int to) {
        return Count([=] {
            for (int n = from; n <= to; ++n) LifeSupportSceneAsset().meshes[n - 1]();
        });
    };
    const Census first = half(1, 26), second = half(27, 43);
    EXPECT_EQ(first.vertices, 7649);
    EXPECT_EQ(first.lists + first.strips, 210);
    EXPECT_EQ(second.vertices, 7218);
    EXPECT_EQ(second.lists + second.strips, 96);
    EXPECT_EQ(second.materials, 17 + 8);
    EXPECT_EQ(second.noops, 17);
    // Every vertex of a textured mesh carries a texture coordinate, none of
    // the pipes' and sections'.
    int textured = 0;
    for (int n = 1; n <= 43; ++n)
        if (Mesh(n).textured)
            for (const MaterialRun& run : Mesh(n).runs)
                for (const MeshPrimitive& b : run.blocks) textured += int(b.vertices.size());
    EXPECT_EQ(first.texcoords + second.texcoords, textured);
    EXPECT_EQ(textured, 14867 - (4 * 591 + 2 * 585) - (4 * 589 + 587 + 2 * 588 + 585));
}

}  // namespace
}  // namespace orven::scenes::eclss_test
