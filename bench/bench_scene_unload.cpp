// What a scene unload costs as its collider count grows: N trigger spheres on one object, joined
// to the physics world by one step, then torn down by loading an empty scene. Only the unload is
// timed. Two layouts:
//   spread: a grid 2 m apart, no two touching. "us_per_collider" stays about flat from 1,000 to
//       5,000: the unload is linear (it was quadratic when colliders left one at a time).
//   piled: all at the object's origin, N(N-1)/2 broadphase pairs (12.5 million for 5,000, the
//       case that took 175 s). The unload is then linear in colliders plus pairs, each pair
//       removed through the pair cache's hash: "ns_per_pair" was 10 for 1,000 and 52 for 5,000
//       (0.65 s), the rise being the hash's cache misses once its tables outgrow the caches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

void BM_SceneUnloadTriggers(benchmark::State& state) {
    const int colliders = static_cast<int>(state.range(0));
    const bool piled = state.range(1) != 0;
    const fs::path assets = fs::temp_directory_path() / "bricksiege-bench-unload";
    fs::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "empty.json") << R"({"objects": []})";
    WorldConfig config;
    config.assetsDir = assets;
    config.dataDir = assets / "data";
    World world(config);
    LogCapture quiet;  // the empty scene has no ground for a navmesh, and says so
    auto* physics = world.System<PhysicsSystem>();
    double seconds = 0;
    for (auto _ : state) {
        SceneObject& zone = world.CreateObject("zone");
        for (int i = 0; i < colliders; ++i) {
            auto& sphere = zone.Add<SphereCollider>();
            sphere.isTrigger = true;
            if (!piled) sphere.center = Vec3(static_cast<float>(i % 100) * 2, 0, static_cast<float>(i / 100) * 2);
        }
        physics->FixedStep(0.02f);
        if (physics->collisionObjectCount() != colliders) state.SkipWithError("colliders did not join the world");
        const auto start = std::chrono::steady_clock::now();
        world.LoadSceneNow("empty");
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
    }
    const double n = colliders, runs = static_cast<double>(state.iterations());
    state.counters["us_per_collider"] = seconds * 1e6 / (n * runs);
    if (piled) state.counters["ns_per_pair"] = seconds * 1e9 / (n * (n - 1) / 2 * runs);
    fs::remove_all(assets);
}
BENCHMARK(BM_SceneUnloadTriggers)
    ->ArgNames({"colliders", "piled"})
    ->ArgsProduct({{1000, 5000}, {0, 1}})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
