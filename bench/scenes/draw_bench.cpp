// Time to draw the engine meshes: through the recording stand-in (the cost
// of walking the records) and into Mesa's software renderer off-screen.
#include <benchmark/benchmark.h>

#include "scenes/scene.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/headless_gl.h"

namespace {

using namespace orven::scenes;

void BM_EngineMeshesIntoRecorder(benchmark::State& state) {
    testing::GlRecorder rec;
    for (auto _ : state) {
        rec.Clear();
        ModelScene().DrawTorq();
        benchmark::DoNotOptimize(rec.Calls().data());
    }
    state.counters["calls"] = static_cast<double>(rec.Calls().size());
}
BENCHMARK(BM_EngineMeshesIntoRecorder)->Unit(benchmark::kMicrosecond);

void BM_EngineSceneSoftwareGl(benchmark::State& state) {
    std::string why;
    auto gl = testing::HeadlessGl::Open(640, 640, &why);
    if (!gl) {
        state.SkipWithError(("no off-screen OpenGL: " + why).c_str());
        return;
    }
    for (auto _ : state) testing::DrawModelPaneView(640, 640, 1, 20, 30, 0);
}
BENCHMARK(BM_EngineSceneSoftwareGl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
