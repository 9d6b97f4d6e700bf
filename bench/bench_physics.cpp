// What a physics step costs: a settled wall of dynamic bricks on the ground, with kinematic
// walkers crossing trigger zones (so the trigger pass has pairs to test every step).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace bs {
namespace {

constexpr float kStep = 0.02f;

struct Yard {
    std::vector<SceneObject*> walkers;
};

Yard Build(World& world, int bricks, int walkers) {
    Yard yard;
    SceneObject& ground = world.CreateObject("ground");
    ground.SetPosition(Vec3(0, -0.5f, 0));
    ground.Add<BoxCollider>().size = Vec3(60, 1, 60);
    // Bricks in walls of 8 wide, stacked 4 high, rows 3 m apart.
    for (int i = 0; i < bricks; ++i) {
        SceneObject& b = world.CreateObject("brick");
        const int col = i % 8, layer = (i / 8) % 4, row = i / 32;
        b.SetPosition(Vec3(col * 1.05f - 4, 0.25f + layer * 0.5f, row * 3.0f - 10));
        b.Add<BoxCollider>().size = Vec3(1, 0.5f, 0.5f);
        b.Add<Rigidbody>();
    }
    for (int i = 0; i < 8; ++i) {
        SceneObject& zone = world.CreateObject("zone");
        zone.SetPosition(Vec3(i * 6.0f - 21, 1, 15));
        auto& c = zone.Add<BoxCollider>();
        c.size = Vec3(4, 2, 4);
        c.isTrigger = true;
    }
    for (int i = 0; i < walkers; ++i) {
        SceneObject& w = world.CreateObject("walker");
        w.SetPosition(Vec3(i * 1.5f - 24, 1, 15));
        w.Add<CapsuleCollider>();
        w.Add<Rigidbody>().isKinematic = true;
        yard.walkers.push_back(&w);
    }
    return yard;
}

void BM_PhysicsStep(benchmark::State& state) {
    WorldConfig config;
    config.seed = 5;
    World world(config);
    Yard yard = Build(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (int i = 0; i < 100; ++i) world.Frame(kStep);  // let the walls settle
    float t = 0;
    for (auto _ : state) {
        t += kStep;
        for (size_t i = 0; i < yard.walkers.size(); ++i) {
            Vec3 p = yard.walkers[i]->position();
            p.x = static_cast<float>(i) * 1.5f - 24 + 6 * std::sin(t + static_cast<float>(i));
            yard.walkers[i]->SetPosition(p);
        }
        world.Frame(kStep);
    }
    state.counters["bodies"] = world.System<PhysicsSystem>()->bodyCount();
}
BENCHMARK(BM_PhysicsStep)->Args({64, 8})->Args({256, 32})->Args({512, 32})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
