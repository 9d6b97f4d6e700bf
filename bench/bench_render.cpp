// Renderer cost for a field of 2,000 boxes drawn offscreen (Mesa's software GL, no display):
// the per-frame instanced batches beside the same boxes baked into one static mesh, timed in
// the same run so their ratio is fair, plus the renderer's CPU time per object.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace {

constexpr int kBoxes = 2000;
constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<bs::World> MakeField(const std::filesystem::path& dir) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    bs::WorldConfig c;
    c.headless = false;
    c.width = 540;
    c.height = 960;
    c.dataDir = dir;
    c.assetsDir = dir;
    auto w = std::make_unique<bs::World>(c);
    if (!w->System<bs::Renderer>()) return nullptr;
    auto& cam = w->CreateObject("camera").Add<bs::Camera>();
    cam.gameObject().SetPosition(bs::Vec3(0, 30, -30));
    cam.gameObject().LookAt(bs::Vec3(0, 0, 5));
    // 50 x 40 boxes on a ground plane, a few colours, slightly varied heights.
    auto& ground = w->CreateObject("ground").Add<bs::MeshRenderer>();
    ground.mesh = bs::PrimitiveMesh::Plane;
    ground.gameObject().SetLocalScale(bs::Vec3(80, 1, 80));
    ground.material.color = bs::Color{0.5f, 0.75f, 0.45f, 1};
    for (int i = 0; i < kBoxes - 1; ++i) {
        auto& r = w->CreateObject("box").Add<bs::MeshRenderer>();
        const int x = i % 50, z = i / 50;
        r.gameObject().SetPosition(bs::Vec3((x - 25) * 1.4f, 0.5f, (z - 20) * 1.4f));
        r.gameObject().SetLocalScale(bs::Vec3(1, 0.6f + 0.1f * static_cast<float>(i % 5), 1));
        r.material.color = bs::Color{0.3f + 0.15f * static_cast<float>(i % 4), 0.35f, 0.3f, 1};
    }
    return w;
}

double TimedFrame(bs::World& w) {
    const auto t0 = std::chrono::steady_clock::now();
    w.Frame(kFrame);
    w.System<bs::Renderer>()->Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Alternates an instanced frame and a merged frame each iteration; the ratio is the counter.
void BM_InstancedVsMerged2000(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "bricksiege-bench-render";
    std::filesystem::create_directories(dir);
    auto instanced = MakeField(dir / "a");
    auto merged = MakeField(dir / "b");
    if (!instanced || !merged) {
        state.SkipWithError(("no GL context: " + bs::Renderer::LastError()).c_str());
        return;
    }
    merged->System<bs::Renderer>()->MergeStatic();
    for (int i = 0; i < 3; ++i) {  // warm up buffers and shader caches
        TimedFrame(*instanced);
        TimedFrame(*merged);
    }
    double tInstanced = 0, tMerged = 0, gather = 0, submit = 0;
    long frames = 0;
    for (auto _ : state) {
        const double a = TimedFrame(*instanced);
        gather += instanced->System<bs::Renderer>()->stats().gatherSeconds;
        submit += instanced->System<bs::Renderer>()->stats().frameSeconds;
        const double b = TimedFrame(*merged);
        tInstanced += a;
        tMerged += b;
        ++frames;
        state.SetIterationTime(a + b);
    }
    state.counters["instanced_ms"] = tInstanced / frames * 1e3;
    state.counters["merged_ms"] = tMerged / frames * 1e3;
    state.counters["ratio"] = tInstanced / tMerged;
    state.counters["draw_calls"] = instanced->System<bs::Renderer>()->stats().drawCalls;
    state.counters["gather_us_per_object"] = gather / frames / kBoxes * 1e6;
    state.counters["render_step_ms"] = submit / frames * 1e3;
    instanced->Quit();
    merged->Quit();
}
BENCHMARK(BM_InstancedVsMerged2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
