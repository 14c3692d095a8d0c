// The engine scene counted through the drawing calls of the dispatch: all
// 82 meshes, their blocks, vertices and bounds.
#include <gtest/gtest.h>

#include "MeshChecks.h"
#include "SceneCensus.h"
#include "scenes/scene.h"

namespace orven::scenes {
namespace {

using testing::Census;
using testing::Count;

TEST(EngineScene, TheDispatchSendsTheWholeScene) {
    for (int type : {1, 2, 3}) {
        ModelScene scene;
        const Census c = Count([&] { scene.Draw(type); });
        EXPECT_EQ(c.lists + c.strips, 4103);
        EXPECT_EQ(c.lists, 101);
        EXPECT_EQ(c.strips, 4002);
        EXPECT_EQ(c.ends, 4103);
        EXPECT_EQ(c.vertices, 119177);
        EXPECT_EQ(c.normals, 119177);
        EXPECT_EQ(c.noops, 82);
        const float min[3] = {-7.50f, -6.72f, -3.49f}, max[3] = {7.50f, 6.72f, 3.49f};
        testing::ExpectBox(c.min, c.max, min, max, 0.005);
    }
}

}  // namespace
}  // namespace orven::scenes
