// Per-frame cost of the kit pieces that run every frame in a round:
//   trails:  N blade trails sampling their tips (all active, full rings expiring each frame);
//   rigs:    N camera rigs tracking targets with damping and one brain picking the live one;
//   script:  the scripted input source with N entries, polled every frame.
// Each runs whole frames through World::Frame, so the figure includes the engine's dispatch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/CameraBrain.h"
#include "platform/kit/VirtualCamera.h"

namespace bs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<World> MakeWorld(std::string script = {}) {
    WorldConfig c;
    c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench-kit";
    c.seed = 1;
    c.inputScript = std::move(script);
    return std::make_unique<World>(c);
}

void BM_Trails(benchmark::State& state) {
    auto world = MakeWorld();
    const int n = static_cast<int>(state.range(0));
    std::vector<SceneObject*> tips;
    for (int i = 0; i < n; ++i) {
        SceneObject& tip = world->CreateObject("tip");
        auto& trail = world->CreateObject("trail").Add<BladeTrail>();
        trail.tip = &tip;
        trail.Init();
        trail.Activate();
        tips.push_back(&tip);
    }
    for (int i = 0; i < 60; ++i) world->Frame(kFrame);
    float x = 0;
    for (auto _ : state) {
        x += 0.1f;
        for (SceneObject* t : tips) t->SetPosition(Vec3(x, 0, 0));
        world->Frame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Trails)->Arg(100)->Arg(1000);

void BM_Rigs(benchmark::State& state) {
    auto world = MakeWorld();
    const int n = static_cast<int>(state.range(0));
    world->CreateObject("camera").Add<CameraBrain>();
    SceneObject& target = world->CreateObject("target");
    for (int i = 0; i < n; ++i) {
        auto& rig = world->CreateObject("rig").Add<VirtualCamera>();
        rig.follow = &target;
        rig.lookAt = &target;
        rig.priority = i % 7;
    }
    float x = 0;
    for (auto _ : state) {
        x += 0.1f;
        target.SetPosition(Vec3(x, 0, 0));
        world->Frame(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Rigs)->Arg(4)->Arg(100);

void BM_Script(benchmark::State& state) {
    std::string script;
    const int n = static_cast<int>(state.range(0));
    // Holds and sticks that last the whole benchmark, so every poll has work to do.
    for (int i = 0; i < n; ++i) {
        if (i % 2)
            script += "stick@0:0.5,0.5:1e9 ";
        else
            script += "hold@0:1e9:" + std::to_string(i) + ",10 ";
    }
    auto world = MakeWorld(script);
    for (auto _ : state) world->Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Script)->Arg(8)->Arg(64);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
