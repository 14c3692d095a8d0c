// Scene dispatch, the material setter and the shared drawing routine, seen
// through the recording stand-in for OpenGL.
#include <gtest/gtest.h>

#include "scenes/gl_api.h"
#include "scenes/scene.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/gl_recorder.h"

namespace orven::scenes {
namespace {

using testing::GlCall;
using testing::GlRecorder;

// Runs drawing code with a GlRecorder in place of OpenGL and compares the calls it collected with
// the expected ones. Record limits the recorder's life to one drawing, so lists taken one after
// another stay separate and the OpenGL table is back in place afterwards. The tests build up from
// the single material setter, through one small mesh, to whole scenes chosen by model type.
std::vector<GlCall> Record(const std::function<void()>& draw) {
    GlRecorder rec;
    draw();
    return rec.Calls();
}

TEST(SetMaterial, MakesTheFourCallsInOrder) {
    const auto calls = Record([] { SetMaterial(15, 0.1f, 0.2f, 0.3f, 0.35f, 0.5f, 1); });
    ASSERT_EQ(calls.size(), 4u);
    const GLenum both = GL_FRONT_AND_BACK;
    // glColorMaterial comes first because it chooses which material colours follow glColor; the
    // colour sent last then reaches ambient and diffuse. Slots that a call does not use are
    // recorded as 0.
    EXPECT_EQ(calls[0],
              (GlCall{GlCall::kColorMaterial, {both, GL_AMBIENT_AND_DIFFUSE}, {0, 0, 0}}));
    EXPECT_EQ(calls[1], (GlCall{GlCall::kMaterialf, {both, GL_SHININESS}, {15, 0, 0}}));
    EXPECT_EQ(calls[2], (GlCall{GlCall::kMaterialfv, {both, GL_SPECULAR}, {0.35f, 0.5f, 1}}));
    EXPECT_EQ(calls[3], (GlCall{GlCall::kColor3f, {0, 0}, {0.1f, 0.2f, 0.3f}}));
}

TEST(NoOp, ReachesOnlyTheMarker) {
    const auto calls = Record([] { NoOp(); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, GlCall::kNoOp);
}

// Gives each x its own texture coordinates and position, so a vertex sent twice, left out or out
// of order changes the recorded list. Vert(3) has texture (3, -2) and position (3, 3, 0).
MeshVertex Vert(float x) { return {{0, 0, 1}, {x, 1 - x}, {x, x, 0}}; }

// Two material runs; the second begins between two blocks.
ModelMesh TwoRuns(bool textured) {
    return {textured,
            {{{15, 1, 0, 0, 0.35f, 0.35f, 0.35f},
              {{GL_TRIANGLE_STRIP, {Vert(0), Vert(1), Vert(2), Vert(3)}},
               {GL_TRIANGLES, {Vert(4), Vert(5), Vert(6)}}}},
             {{128, 0, 1, 0, 1, 1, 1}, {{GL_TRIANGLES, {Vert(7), Vert(8), Vert(9)}}}}}};
}

TEST(DrawMesh, SendsExactlyTheConventionsCalls) {
    for (bool textured : {true, false}) {
        // A vertex takes three calls with texture and two without. The totals checked below come
        // to 5 + 14 + 11 + 4 + 11 = 45 textured and 5 + 10 + 8 + 4 + 8 = 35 untextured.
        const ModelMesh m = TwoRuns(textured);
        const auto calls = Record([&] { DrawMesh(m); });
        EXPECT_EQ(calls, testing::ConventionCalls(m));
        // Material, NoOp, then the first block; the second material comes after
        // the End of the second block and before the third Begin.
        ASSERT_EQ(calls.size(), 4 + 1 + (2 + 4 * (textured ? 3 : 2)) +
                                    (2 + 3 * (textured ? 3 : 2)) + 4 +
                                    (2 + 3 * (textured ? 3 : 2)));
        EXPECT_EQ(calls[4].op, GlCall::kNoOp);
        int noops = 0, open = 0;
        for (const GlCall& c : calls) {
            noops += c.op == GlCall::kNoOp;
            if (c.op == GlCall::kBegin) ++open;
            if (c.op == GlCall::kEnd) --open;
            // This relies on the order of the GlCall enum: the operations up to kColor3f are taken
            // to be the material ones, so a new operation placed among them would be checked here
            // too.
            if (c.op <= GlCall::kColor3f) { EXPECT_EQ(open, 0) << "material call inside a block"; }
            if (c.op == GlCall::kTexCoord) { EXPECT_TRUE(textured); }
        }
        EXPECT_EQ(noops, 1);
    }
}

TEST(ModelScene, DispatchesByModelType) {
    // What each scene sends, mesh by mesh in its order.
    auto scene_of = [](const SceneModelAsset& asset) {
        return Record([&] {
            for (int i = 0; i < asset.count; ++i) asset.meshes[i]();
        });
    };
    const auto torq = scene_of(EngineSceneAsset());
    const auto tank = scene_of(TankSceneAsset());
    const auto eclss = scene_of(LifeSupportSceneAsset());
    // Without this, types 1 to 3 would still pass if both the asset and the scene sent nothing.
    EXPECT_FALSE(torq.empty());
    ModelScene scene;
    // The range runs past both ends of the known types, so 0, 5, 6 and negative values must draw
    // nothing. One scene object serves all types in turn, which would show a Draw that depended on
    // the call before it.
    for (int type = -1; type <= 11; ++type) {
        const auto calls = Record([&] { scene.Draw(type); });
        if (type >= 1 && type <= 3) {
            EXPECT_EQ(calls, torq) << type;
        } else if (type == 4) {
            EXPECT_EQ(calls, tank);
        } else if (type == 7) {
            EXPECT_EQ(calls, eclss);
        } else {
            EXPECT_TRUE(calls.empty()) << type;
        }
    }
}

TEST(ModelScene, ListsEveryMeshOnceInAscendingOrder) {
    struct Case {
        const SceneModelAsset& asset;
        int count;
        MeshEntry first, last;
    } cases[] = {
        {EngineSceneAsset(), 82, EngineMesh01, EngineMesh82},
        {TankSceneAsset(), 40, TankMesh01, TankMesh40},
        {LifeSupportSceneAsset(), 43, LifeSupportMesh01, LifeSupportMesh43},
    };
    for (const Case& c : cases) {
        // Stops the test on a wrong count, since the lines below index the list up to c.count - 1.
        ASSERT_EQ(c.asset.count, c.count);
        EXPECT_EQ(c.asset.meshes[0], c.first);
        EXPECT_EQ(c.asset.meshes[c.count - 1], c.last);
        // Compares every pair of entry points once, 82 * 81 / 2 = 3321 pairs for the engine, so a
        // mesh listed twice is found wherever it stands.
        for (int i = 0; i < c.count; ++i)
            for (int j = i + 1; j < c.count; ++j) EXPECT_NE(c.asset.meshes[i], c.asset.meshes[j]);
    }
    // Entries inside the list show the numbering: EngineMesh n stands at index n - 1.
    EXPECT_EQ(EngineSceneAsset().meshes[3], EngineMesh04);
    EXPECT_EQ(EngineSceneAsset().meshes[54], EngineMesh55);
}

// The inner scope ends the recorder's life before the check. Comparing addresses shows that the
// very same OpenGL table is active again, not one that merely behaves alike.
TEST(ModelScene, RestoresOpenGlWhenTheRecorderGoes) {
    { GlRecorder rec; }
    EXPECT_EQ(&Gl(), &OpenGlApi());
}

}  // namespace
}  // namespace orven::scenes
