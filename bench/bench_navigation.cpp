// What navigation costs.
//   navmesh build: the floor below with its obstacles rasterised into one tile (scene load);
//                  and the largest builds the navmesh's limits let a level ask for.
//   crowd:         4 and 50 NavMeshAgents walking across a 40 x 40 m floor with a few blocks in
//                  the way, one NavigationSystem late update per iteration (Detour crowd step,
//                  objects following their agents). Each agent paces a 14 m beat across one half
//                  of the floor and turns back when it arrives, so the crowd stays on the move. Beside it, a bare loop
//                  steers the same number of plain walkers straight at the same goals at the
//                  same speed (normalise, scale, add), turning back the same way; the ratio is
//                  the counter "x_bare". "moving" is the share of agents still walking at the
//                  end, to show the crowd did not jam.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/BareRatio.h"
#include "platform/engine/SharedFileCache.h"
#include "platform/engine/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"

namespace bs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kEdge = 17;   // walkers turn back 3 m short of the floor's edge
constexpr float kInner = 3;   // and 3 m short of the middle line
// Close enough to turn back. Neighbours 1.4 m apart keep pushing each other apart as they slow
// down, so an agent sent to an exact point can hover a few tenths short of it for good.
constexpr float kStopping = 0.5f;

// A 40 x 40 m floor with a wall down the middle and four blocks in the walkers' way.
void BuildLevel(World& world) {
    SceneObject& floor = world.CreateObject("floor");
    floor.SetPosition(Vec3(0, -0.5f, 0));
    auto& f = floor.Add<BoxCollider>();
    f.size = Vec3(40, 1, 40);
    f.walkable = true;
    const struct {
        Vec3 at, size;
    } blocks[] = {{{0, 1, 0}, {1, 2, 30}},
                  {{-10, 1, -6}, {3, 2, 3}},
                  {{10, 1, 6}, {3, 2, 3}},
                  {{-9, 1, 9}, {2, 2, 5}},
                  {{10, 1, -9}, {5, 2, 2}}};
    for (const auto& b : blocks) {
        SceneObject& block = world.CreateObject("block");
        block.SetPosition(b.at);
        auto& c = block.Add<BoxCollider>();
        c.size = b.size;
        c.navObstacle = true;
    }
}

// The two ends of walker i's beat, and the end it starts from. Half the walkers pace the west
// half of the floor and half the east, each on a lane of its own (1.4 m apart at 50 walkers, room
// for two agents side by side), all of a half setting out from its outer edge together.
struct Beat {
    Vec3 ends[2];
    int from = 0;
};

Beat BeatOf(int i, int count) {
    const int lanes = (count + 1) / 2;
    const int half = i % 2, lane = i / 2;
    const float spacing = 2 * kEdge / static_cast<float>(lanes);
    const float z = -kEdge + (static_cast<float>(lane) + 0.5f) * spacing;
    const float sign = half == 0 ? -1.0f : 1.0f;
    return Beat{{Vec3(sign * kEdge, 0, z), Vec3(sign * kInner, 0, z)}, 0};
}

// Nanoseconds per pass of the bare walkers over `count` of them.
double BareWalkNanos(int count, float speed) {
    struct Walker {
        Vec3 position;
        Vec3 ends[2];
        int heading;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < count; ++i) {
        const Beat b = BeatOf(i, count);
        walkers.push_back(Walker{b.ends[b.from], {b.ends[0], b.ends[1]}, 1 - b.from});
    }
    const float stride = speed * kFrame;
    return bench::NanosPerPass(500, [&] {
        for (Walker& w : walkers) {
            const Vec3 to = w.ends[w.heading] - w.position;
            const float left = glm::length(to);
            if (left <= stride + kStopping) {
                w.position += to / left * std::max(left - kStopping, 0.0f);
                w.heading = 1 - w.heading;
            } else {
                w.position += to / left * stride;
            }
        }
    });
}

void BM_BuildNavMesh(benchmark::State& state) {
    WorldConfig config;
    config.seed = 3;
    World world(config);
    BuildLevel(world);
    auto* nav = world.System<NavigationSystem>();
    for (auto _ : state) nav->Rebuild();
}
BENCHMARK(BM_BuildNavMesh)->Unit(benchmark::kMillisecond);

// The largest builds a level may ask for (NavMeshBackend.h's limits): one floor as wide as the
// reach allows (256 x 256 m), or three floors 5 m apart, each as wide as the cells covered
// allow. Every iteration builds afresh (the process keeps no earlier mesh). "peak_MB" is how far
// the process's peak resident memory rose over the run; run this one alone to read it.
void BM_BuildLargestLegalNavMesh(benchmark::State& state) {
    const int floors = static_cast<int>(state.range(0));
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    WorldConfig config;
    config.seed = 3;
    World world(config);
    NavBuildSettings settings;
    // Each floor is a box: its top and bottom faces cover its area twice each.
    const double cellsEach = static_cast<double>(kMaxNavRasterCells) * 0.97 / (4.0 * floors);
    const float side = std::min(2 * kMaxNavReach - 0.01f,
                                static_cast<float>(std::sqrt(cellsEach)) * settings.cellSize - settings.cellSize);
    for (int i = 0; i < floors; ++i) {
        SceneObject& floor = world.CreateObject("floor");
        floor.SetPosition(Vec3(0, -0.5f + 5.0f * static_cast<float>(i), 0));
        auto& f = floor.Add<BoxCollider>();
        f.size = Vec3(side, 1, side);
        f.walkable = true;
    }
    auto* nav = world.System<NavigationSystem>();
    for (auto _ : state) {
        state.PauseTiming();
        ClearSharedFileCaches();
        state.ResumeTiming();
        nav->Rebuild();
    }
    if (!nav->hasNavMesh()) state.SkipWithError("no navmesh: the build was refused or failed");
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    state.counters["side_m"] = side;
    state.counters["peak_MB"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BuildLargestLegalNavMesh)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Crowd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    WorldConfig config;
    config.seed = 3;
    World world(config);
    BuildLevel(world);
    auto* nav = world.System<NavigationSystem>();
    nav->Rebuild();

    struct Walker {
        NavMeshAgent* agent;
        Beat beat;
        int heading;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < count; ++i) {
        const Beat b = BeatOf(i, count);
        SceneObject& o = world.CreateObject("walker");
        o.SetPosition(b.ends[b.from]);
        Walker w{&o.Add<NavMeshAgent>(), b, 1 - b.from};
        w.agent->stoppingDistance = kStopping;
        w.agent->SetDestination(b.ends[w.heading]);
        walkers.push_back(w);
    }
    long arrivals = 0;
    auto update = [&] {
        nav->LateUpdate(kFrame);
        for (Walker& w : walkers)
            if (!w.agent->pathPending() && !w.agent->hasPath()) {
                w.heading = 1 - w.heading;
                w.agent->SetDestination(w.beat.ends[w.heading]);
                ++arrivals;
            }
    };
    for (int i = 0; i < 60; ++i) update();  // paths planned, everyone up to speed
    arrivals = 0;

    const double bare = BareWalkNanos(count, walkers.front().agent->speed);
    bench::TimeAgainstBare(state, bare, update);

    int moving = 0;
    for (const Walker& w : walkers) moving += glm::length(w.agent->velocity()) > 0.5f ? 1 : 0;
    state.counters["moving"] = static_cast<double>(moving) / count;
    state.counters["arrivals"] = static_cast<double>(arrivals);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Crowd)->Arg(4)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
