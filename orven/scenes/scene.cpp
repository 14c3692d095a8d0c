#include "scene.h"

#include "ConsoleTable.h"

#include "gl_api.h"
#include "mesh.h"
#include "scene_assets.h"

namespace orven::scenes {

void SetMaterial(float shininess, float r, float g, float b, float sr, float sg, float sb) {
    const GlApi& gl = Gl();
    // The specular alpha plays no part in the lit colour.
    const GLfloat specular[4] = {sr, sg, sb, 1.0f};
    // Ambient and diffuse follow the current colour only while GL_COLOR_MATERIAL is enabled, as
    // SetUpLitState leaves it.
    gl.ColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    gl.Color3f(r, g, b);
}

void NoOp() { Gl().NoOp(); }

void DrawMesh(const ModelMesh& mesh) {
    const GlApi& gl = Gl();
    bool first = true;
    for (const MaterialRun& run : mesh.runs) {
        const MeshMaterial& m = run.material;
        SetMaterial(m.shininess, m.r, m.g, m.b, m.sr, m.sg, m.sb);
        // The marker falls between the first material and the first block; a mesh without runs
        // sends none.
        if (first) NoOp();
        first = false;
        for (const MeshPrimitive& block : run.blocks) {
            gl.Begin(block.mode);
            for (const MeshVertex& v : block.vertices) {
                // Vertex3f takes the normal and texture coordinate current at that moment, so both
                // must be sent before it.
                gl.Normal3f(v.normal[0], v.normal[1], v.normal[2]);
                if (mesh.textured) gl.TexCoord2f(v.tex[0], v.tex[1]);
                gl.Vertex3f(v.pos[0], v.pos[1], v.pos[2]);
            }
            gl.End();
        }
    }
}

namespace {

void DrawAsset(const SceneModelAsset& asset) {
    for (int i = 0; i < asset.count; ++i) asset.meshes[i]();
}

}  // namespace

void ModelScene::Draw(int model_type) {
    switch (model_type) {
        case kTorq1Console:
        case kTorq2Console:
        case kTorq3Console: DrawTorq(); break;
        case kExternalTankConsole: DrawExternalTank(); break;
        case kEclssConsole: DrawEclss(); break;
        default: break;
    }
}

void ModelScene::DrawTorq() { DrawAsset(EngineSceneAsset()); }
void ModelScene::DrawExternalTank() { DrawAsset(TankSceneAsset()); }
void ModelScene::DrawEclss() { DrawAsset(LifeSupportSceneAsset()); }

}  // namespace orven::scenes
