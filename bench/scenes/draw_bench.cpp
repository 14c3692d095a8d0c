// Time to draw a scene: through the recording stand-in (the cost of walking
// the records) and into Mesa's software renderer off-screen in the view of
// the pane that shows it; and, for the life-support scene, to build its
// records.
#include <benchmark/benchmark.h>

#include "scenes/eclss/records.h"
#include "scenes/scene.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/headless_gl.h"

namespace {

using namespace orven::scenes;

struct View {
    int model_type, width, height;
    float rotx, roty;
};

constexpr View kEngine = {1, 640, 640, 20, 30};
constexpr View kLifeSupport = {7, 560, 440, 0, 0};  // the pane's opening view
constexpr View kTank = {4, 560, 400, 0, 0};  // the External Tank pane's opening 3D view

void BM_SceneIntoRecorder(benchmark::State& state, View view) {
    testing::GlRecorder rec;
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
    auto gl = testing::HeadlessGl::Open(view.width, view.height, &why);
    if (!gl) {
        state.SkipWithError(("no off-screen OpenGL: " + why).c_str());
        return;
    }
    for (auto _ : state)
        testing::DrawPaneView(view.width, view.height, view.model_type, view.rotx, view.roty, 0);
}
BENCHMARK_CAPTURE(BM_SceneSoftwareGl, Engine, kEngine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneSoftwareGl, LifeSupport, kLifeSupport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneSoftwareGl, Tank, kTank)->Unit(benchmark::kMillisecond);

// Every life-support builder once (done once per process, at first draw);
// copies reuse their base's cached record.
void BM_BuildLifeSupportRecords(benchmark::State& state) {
    using namespace orven::scenes::eclss;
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

BENCHMARK_MAIN();
