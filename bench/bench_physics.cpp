// What a physics step costs.
//   movers through triggers: 100 kinematic spheres swept back and forth through 20 static trigger
//       boxes, one PhysicsSystem fixed step per iteration (kinematic placement, Bullet step,
//       trigger pair pass, began contacts delivered to OnTrigger). Beside it, a bare loop moves
//       100 plain spheres the same way, tests each against every box and keeps last step's
//       overlaps in a byte per pair to find the ones that began: the same logical work without
//       Bullet. The ratio is the counter "x_bare"; "began_per_step" (engine) and
//       "bare_began_per_step" should come out close, showing both sides see the same contacts.
//       Argument: the contact shortcuts on (1) or off (0, every contact test goes to Bullet).
//   blades through bodies: 40 turned box triggers swung on arcs through 40 kinematic capsule
//       bodies (a soldier's blade and a worker's body), one fixed step per iteration, with the
//       contact shortcuts on (1) or off (0); "library_tests_per_step" counts the contact tests
//       left to Bullet. The shortcuts must make the step clearly cheaper to be worth keeping.
//   brick walls: a settled wall of dynamic bricks on the ground with kinematic walkers crossing
//       trigger zones, through whole frames (the solver's share; no bare counterpart).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BareRatio.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace bs {
namespace {

constexpr float kStep = 0.02f;

// --- movers through triggers -------------------------------------------------------------------

constexpr int kMovers = 100;
constexpr float kMoverRadius = 0.5f;
const Vec3 kTriggerHalf{1, 1, 1};

// Counts the trigger contacts its object hears about.
class TriggerTally : public Component {
public:
    int began = 0;
    void OnTrigger(Collider&) override { ++began; }
};
BS_REGISTER_COMPONENT(TriggerTally)

// 20 boxes on a 5 x 4 grid, 6 m apart, standing on the ground.
std::vector<Vec3> TriggerCentres() {
    std::vector<Vec3> centres;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) centres.emplace_back(col * 6.0f - 12, 1, row * 6.0f - 9);
    return centres;
}

// Mover i at time t: its own lane across the grid, swinging 15 m either side of the middle (up
// to 0.24 m a step, so no box is jumped over).
Vec3 MoverAt(int i, float t) {
    const float lane = static_cast<float>(i) * 0.21f - 10.5f;
    return Vec3(15 * std::sin(0.8f * t + static_cast<float>(i) * 0.37f), 1, lane);
}

bool SphereTouchesBox(Vec3 centre, float radius, Vec3 boxMin, Vec3 boxMax) {
    const Vec3 nearest = glm::clamp(centre, boxMin, boxMax);
    const Vec3 d = centre - nearest;
    return glm::dot(d, d) <= radius * radius;
}

// Nanoseconds per pass of the bare mover loop, and the contacts it saw begin per pass.
double BareTriggerNanos(double& beganPerPass) {
    std::vector<Vec3> movers(kMovers);
    std::vector<Vec3> boxMin, boxMax;
    for (Vec3 c : TriggerCentres()) {
        boxMin.push_back(c - kTriggerHalf);
        boxMax.push_back(c + kTriggerHalf);
    }
    const size_t boxes = boxMin.size();
    std::vector<uint8_t> inside(movers.size() * boxes, 0);  // last step's overlap of each pair
    long began = 0;
    float t = 0;
    constexpr int kPasses = 400;  // 8 s of motion, about one full swing
    const double nanos = bench::NanosPerPass(kPasses, [&] {
        t += kStep;
        for (int i = 0; i < kMovers; ++i) movers[static_cast<size_t>(i)] = MoverAt(i, t);
        for (size_t m = 0; m < movers.size(); ++m)
            for (size_t b = 0; b < boxes; ++b) {
                const uint8_t now = SphereTouchesBox(movers[m], kMoverRadius, boxMin[b], boxMax[b]) ? 1 : 0;
                uint8_t& last = inside[m * boxes + b];
                began += now & ~last & 1;
                last = now;
            }
        benchmark::DoNotOptimize(began);
    });
    beganPerPass = static_cast<double>(began) / kPasses;
    return nanos;
}

// What the contact tests cost per step, and how many went to Bullet.
void CountContactTests(benchmark::State& state, const PhysicsSystem& physics, PhysicsSystem::ContactTests before) {
    const PhysicsSystem::ContactTests after = physics.contactTests();
    const auto perStep = [&](int64_t n) { return static_cast<double>(n) / static_cast<double>(state.iterations()); };
    state.counters["shortcut_tests_per_step"] = perStep(after.shortcut - before.shortcut);
    state.counters["library_tests_per_step"] = perStep(after.library - before.library);
}

void BM_MoversThroughTriggers(benchmark::State& state) {
    World world(WorldConfig{});
    auto* physics = world.System<PhysicsSystem>();
    physics->contactShortcuts = state.range(0) != 0;
    for (Vec3 c : TriggerCentres()) {
        SceneObject& zone = world.CreateObject("zone");
        zone.SetPosition(c);
        auto& box = zone.Add<BoxCollider>();
        box.size = kTriggerHalf * 2.0f;
        box.isTrigger = true;
    }
    std::vector<SceneObject*> movers;
    std::vector<TriggerTally*> tallies;
    for (int i = 0; i < kMovers; ++i) {
        SceneObject& m = world.CreateObject("mover");
        m.SetPosition(MoverAt(i, 0));
        m.Add<SphereCollider>().radius = kMoverRadius;
        m.Add<Rigidbody>().isKinematic = true;
        tallies.push_back(&m.Add<TriggerTally>());
        movers.push_back(&m);
    }
    float t = 0;
    auto step = [&] {
        t += kStep;
        for (int i = 0; i < kMovers; ++i) movers[static_cast<size_t>(i)]->SetPosition(MoverAt(i, t));
        physics->FixedStep(kStep);
    };
    for (int i = 0; i < 10; ++i) step();  // colliders joined, kinematic settings applied
    for (TriggerTally* tally : tallies) tally->began = 0;

    double bareBegan = 0;
    const double bare = BareTriggerNanos(bareBegan);
    const PhysicsSystem::ContactTests before = physics->contactTests();
    bench::TimeAgainstBare(state, bare, step);
    CountContactTests(state, *physics, before);

    long began = 0;
    for (TriggerTally* tally : tallies) began += tally->began;
    state.counters["began_per_step"] = static_cast<double>(began) / static_cast<double>(state.iterations());
    state.counters["bare_began_per_step"] = bareBegan;
}
BENCHMARK(BM_MoversThroughTriggers)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// --- blades through bodies ---------------------------------------------------------------------

constexpr int kBlades = 40;

void BM_BladesThroughBodies(benchmark::State& state) {
    World world(WorldConfig{});
    auto* physics = world.System<PhysicsSystem>();
    physics->contactShortcuts = state.range(0) != 0;
    std::vector<SceneObject*> bodies, blades;
    for (int i = 0; i < kBlades; ++i) {
        const Vec3 at(static_cast<float>(i % 8) * 3 - 10.5f, 0, static_cast<float>(i / 8) * 3 - 6);
        SceneObject& body = world.CreateObject("body");
        body.SetPosition(at);
        auto& capsule = body.Add<CapsuleCollider>();
        capsule.radius = 0.4f;
        capsule.height = 2;
        capsule.center = Vec3(0, 1, 0);
        body.Add<Rigidbody>().isKinematic = true;
        bodies.push_back(&body);
        SceneObject& blade = world.CreateObject("blade");
        auto& box = blade.Add<BoxCollider>();
        box.size = Vec3(0.08f, 0.9f, 0.2f);
        box.isTrigger = true;
        blades.push_back(&blade);
    }
    float t = 0;
    auto step = [&] {
        t += kStep;
        for (int i = 0; i < kBlades; ++i) {
            const auto k = static_cast<size_t>(i);
            const float phase = 3 * t + 0.7f * static_cast<float>(i);
            // Each blade swings about a point beside its body, in and out of the capsule.
            const Vec3 pivot = bodies[k]->position() + Vec3(0.9f, 1.2f, 0);
            const float swing = 1.2f * std::sin(phase);
            blades[k]->SetPosition(pivot + Vec3(-0.6f * std::cos(swing), -0.5f * std::sin(swing), 0.3f * std::sin(swing)));
            blades[k]->SetRotation(QuatFromEuler(Vec3(40 * std::sin(swing), 25 * static_cast<float>(i % 5), 70 * swing)));
            // The bodies turn on the spot now and then.
            if (i % 3 == 0) bodies[k]->SetRotation(QuatFromEuler(Vec3(0, 30 * phase, 0)));
        }
        physics->FixedStep(kStep);
    };
    for (int i = 0; i < 10; ++i) step();
    const PhysicsSystem::ContactTests before = physics->contactTests();
    for (auto _ : state) step();
    CountContactTests(state, *physics, before);
}
BENCHMARK(BM_BladesThroughBodies)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// --- brick walls -------------------------------------------------------------------------------

struct Yard {
    std::vector<SceneObject*> walkers;
};

Yard BuildYard(World& world, int bricks, int walkers) {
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

void BM_BrickWalls(benchmark::State& state) {
    WorldConfig config;
    config.seed = 5;
    World world(config);
    Yard yard = BuildYard(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
BENCHMARK(BM_BrickWalls)->Args({64, 8})->Args({256, 32})->Args({512, 32})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
