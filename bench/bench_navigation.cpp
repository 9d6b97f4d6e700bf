// What navigation costs: building the navmesh of a level-sized floor with obstacles, and one
// frame of a full crowd (64 agents) walking between random points on it.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"

namespace bs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A 40 x 40 m floor with a grid of 2 x 2 m pillars every 8 m.
void BuildLevel(World& world) {
    SceneObject& floor = world.CreateObject("floor");
    floor.SetPosition(Vec3(0, -0.5f, 0));
    auto& f = floor.Add<BoxCollider>();
    f.size = Vec3(40, 1, 40);
    f.walkable = true;
    for (int x = -16; x <= 16; x += 8)
        for (int z = -16; z <= 16; z += 8) {
            SceneObject& pillar = world.CreateObject("pillar");
            pillar.SetPosition(Vec3(x + 4, 1, z + 4));
            auto& p = pillar.Add<BoxCollider>();
            p.size = Vec3(2, 2, 2);
            p.navObstacle = true;
        }
}

Vec3 RandomPoint(World& world) { return Vec3(world.random.Range(-18.0f, 18.0f), 0, world.random.Range(-18.0f, 18.0f)); }

void BM_BuildNavMesh(benchmark::State& state) {
    WorldConfig config;
    config.seed = 3;
    World world(config);
    BuildLevel(world);
    auto* nav = world.System<NavigationSystem>();
    for (auto _ : state) nav->Rebuild();
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond);

void BM_CrowdFrame(benchmark::State& state) {
    WorldConfig config;
    config.seed = 3;
    World world(config);
    BuildLevel(world);
    auto* nav = world.System<NavigationSystem>();
    nav->Rebuild();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = world.CreateObject("agent");
        o.SetPosition(RandomPoint(world));
        agents.push_back(&o.Add<NavMeshAgent>());
        agents.back()->SetDestination(RandomPoint(world));
    }
    for (auto _ : state) {
        nav->LateUpdate(kFrame);
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && !a->hasPath()) a->SetDestination(RandomPoint(world));
    }
    state.counters["agents"] = static_cast<double>(agents.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrowdFrame)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
