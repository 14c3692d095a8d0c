// Time to draw a scene: through the recording stand-in (the cost of walking
// the records) and into Mesa's software renderer off-screen in the view of
// the pane that shows it; the engine scene also from a display list of the
// same calls, against which its immediate-mode draw is measured; and, for the
// life-support scene, to build its records.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "scenes/eclss/records.h"
#include "scenes/scene.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/headless_gl.h"

namespace orven::bench {

namespace {

using namespace scenes;

struct View {
    int model_type, width, height;
    float rotx, roty;
};

constexpr View kEngine = {1, 640, 640, 20, 30};
constexpr View kLifeSupport = {7, 560, 440, 0, 0};  // the pane's opening view
constexpr View kTank = {4, 560, 400, 0, 0};  // the External Tank pane's opening 3D view

void BM_SceneIntoRecorder(benchmark::State& state, View view) {
    scenes::testing::GlRecorder rec;
    for (auto _ : state) {
        rec.Clear();
        ModelScene().Draw(view.model_type);
        benchmark::DoNotOptimize(rec.Calls().data());
    }
    state.counters["calls"] = static_cast<double>(rec.Calls().size());
}
BENCHMARK_CAPTURE(BM_SceneIntoRecorder, Engine, kEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneIntoRecorder, LifeSupport, kLifeSupport)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneIntoRecorder, Tank, kTank)->Unit(benchmark::kMicrosecond);

void BM_SceneSoftwareGl(benchmark::State& state, View view) {
    std::string why;
    auto gl = scenes::testing::HeadlessGl::Open(view.width, view.height, &why);
    if (!gl) {
        state.SkipWithError(("no off-screen OpenGL: " + why).c_str());
        return;
    }
    for (auto _ : state)
        scenes::testing::DrawPaneView(view.width, view.height, view.model_type, view.rotx,
                                      view.roty, 0);
}
BENCHMARK_CAPTURE(BM_SceneSoftwareGl, Engine, kEngine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneSoftwareGl, LifeSupport, kLifeSupport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneSoftwareGl, Tank, kTank)->Unit(benchmark::kMillisecond);

// The engine scene's calls compiled once into a display list and replayed
// in the same view: the pane's set-up with no scene (type 0 draws none),
// then the turn and the list. The peer of BM_SceneSoftwareGl/Engine.
void BM_EngineDisplayList(benchmark::State& state) {
    const View view = kEngine;
    std::string why;
    auto gl = scenes::testing::HeadlessGl::Open(view.width, view.height, &why);
    if (!gl) {
        state.SkipWithError(("no off-screen OpenGL: " + why).c_str());
        return;
    }
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    ModelScene().Draw(view.model_type);
    glEndList();
    auto replay = [&] {
        scenes::testing::DrawPaneView(view.width, view.height, 0, view.rotx, view.roty, 0);
        glPushMatrix();
        glRotatef(view.rotx, 1, 0, 0);
        glRotatef(view.roty, 0, 1, 0);
        glCallList(list);
        glPopMatrix();
        glFinish();
    };
    // The replay must draw the very picture the immediate draw does.
    scenes::testing::DrawPaneView(view.width, view.height, view.model_type, view.rotx, view.roty,
                                  0);
    const auto immediate = gl->ReadRgb();
    replay();
    if (gl->ReadRgb() != immediate) state.SkipWithError("the display list draws another picture");
    for (auto _ : state) replay();
    glDeleteLists(list, 1);
}
BENCHMARK(BM_EngineDisplayList)->Unit(benchmark::kMillisecond);

// Every life-support builder once (done once per process, at first draw);
// copies reuse their base's cached record.
void BM_BuildLifeSupportRecords(benchmark::State& state) {
    using namespace scenes::eclss;
    for (auto _ : state) {
        std::size_t vertices = 0;
        auto add = [&](const ModelMesh& m) {
            for (const MaterialRun& run : m.runs)
                for (const MeshPrimitive& b : run.blocks) vertices += b.vertices.size();
        };
        add(TorusRingMesh());
        add(EllipticRingMesh());
        add(BlockMesh());
        add(SlabMesh());
        for (int n : {2, 20}) add(CapsuleMesh(n));
        for (int n : {8, 13}) add(ConeMesh(n));
        for (int n : {5, 6, 10, 11}) add(BarMesh(n));
        for (int n : {16, 17, 19, 24, 25, 26}) add(PipeMesh(n));
        for (int n : {31, 32, 33, 35, 36, 38, 39, 43}) add(TubeSectionMesh(n));
        for (int n : {3, 4, 7, 9, 12, 14, 18, 21, 22, 23, 27, 28, 29, 30, 34, 37, 42})
            add(BoxMesh(n));
        benchmark::DoNotOptimize(vertices);
    }
}
BENCHMARK(BM_BuildLifeSupportRecords)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace orven::bench

BENCHMARK_MAIN();
