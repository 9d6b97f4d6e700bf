// The soldiers' frame steps: N soldiers per team (two thirds melee, lives 1 to 3) on two fronts
// that march at each other and engage, every soldier's step run once per frame.
//   shared: the teams' targeting order made once per frame and read by every soldier (the game);
//   naive:  every soldier searches and sorts the whole enemy team itself (O(N² log N));
// each beside a bare loop over the same soldiers that only walks each one a step towards its
// nearest foe's side (x_bare), and each checking that both paths pick the same targets in the
// same frame of the same battle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "agents/AIManager.h"
#include "bench/BareRatio.h"
#include "combat/CornermanManager.h"
#include "combat/SoldierRoster.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Front {
    std::unique_ptr<World> world;
    std::vector<CornermanManager*> soldiers;

    Front(int perTeam, bool shared) {
        WorldConfig c;
        c.headless = true;
        c.seed = 3;
        c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench-soldiers";
        c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
        world = std::make_unique<World>(c);
        World& w = *world;
        w.System<SoldierRoster>()->shared = true;
        w.CreateObject("Match").Add<MyGameManager>().gameState = GameState::Start;
        AIManager* workers[2];
        SceneObject* bases[2];
        for (int team = 0; team < 2; ++team) {
            SceneObject& o = w.CreateObject(team ? "Green worker" : "Blue worker");
            workers[team] = &o.Add<AIManager>();
            workers[team]->midMan = team ? MidMan::Green : MidMan::Player;
            workers[team]->spawnPointMelee = &w.CreateObject("Melee spawn");
            bases[team] = &w.CreateObject("Base");
            bases[team]->SetPosition(Vec3(0, 0, team ? 60.0f : -60.0f));
            workers[team]->enemyBaseLookAtPos = bases[team];
        }
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(perTeam))));
        for (int team = 0; team < 2; ++team) {
            for (int i = 0; i < perTeam; ++i) {
                const bool melee = i % 3 != 2;
                SceneObject* o = w.Instantiate(team ? (melee ? "greenMelee" : "greenRanged")
                                                    : (melee ? "blueMelee" : "blueRanged"));
                const float x = (i % columns - columns / 2) * 1.2f;
                const float z = (i / columns) * 1.2f + 1.5f;
                o->SetPosition(Vec3(x, 0, team ? z : -z));
                auto& s = *o->Get<CornermanManager>();
                s.ID = i + 1;
                s.creepType = melee ? CreepType::Melee : CreepType::Ranged;
                s.life = 1 + i % 3;
                s.aIManager = workers[team];
                s.enemyBase = bases[1 - team];
                workers[team]->creeps.emplace_back(o);
                soldiers.push_back(&s);
            }
        }
        // Into the fight: the fronts meet and engage. Both paths pick the same targets, so the
        // march is made on the quick one and the path being timed takes over from there.
        for (int f = 0; f < 30; ++f) Step();
        w.System<SoldierRoster>()->shared = shared;
    }

    // One frame of soldiers' steps only: the frame counter moves on, as a frame would.
    void Step() {
        world->time.deltaTime = kFrame;
        world->time.frameCount += 1;
        for (CornermanManager* s : soldiers) s->OnFrame();
    }
};

// The same soldiers, each measured against its target and placed (where it stands): the least
// a frame step has to do per soldier.
double BareNanos(Front& f) {
    return bench::NanosPerPass(200, [&] {
        for (CornermanManager* s : f.soldiers) {
            SceneObject& o = s->gameObject();
            const Vec3 p = o.position();
            const Vec3 t = s->target ? s->target->position() : p;
            const Vec3 d = t - p;
            benchmark::DoNotOptimize(d.x * d.x + d.y * d.y + d.z * d.z < 2.5f);
            o.SetPosition(p);
        }
    });
}

// Spawn index of each soldier's target, -1 for none.
std::vector<int> Targets(const Front& f) {
    std::vector<int> out;
    for (CornermanManager* s : f.soldiers) {
        int found = -1;
        for (size_t i = 0; i < f.soldiers.size() && s->target; ++i)
            if (&f.soldiers[i]->gameObject() == s->target.Get()) found = static_cast<int>(i);
        out.push_back(found);
    }
    return out;
}

void Run(benchmark::State& state, bool shared) {
    const int perTeam = static_cast<int>(state.range(0));
    Front f(perTeam, shared);
    Front other(perTeam, !shared);
    // Both paths pick the same targets on the same battle.
    f.Step();
    other.Step();
    if (Targets(f) != Targets(other)) state.SkipWithError("the shared and the naive path picked different targets");
    other.world.reset();
    bench::TimeAgainstBare(state, BareNanos(f), [&] { f.Step(); });
    state.SetItemsProcessed(state.iterations() * 2 * perTeam);
}

void BM_SoldiersShared(benchmark::State& state) { Run(state, true); }
void BM_SoldiersNaive(benchmark::State& state) { Run(state, false); }

// Fixed iteration counts (about half a second each here): the library would otherwise call
// each benchmark several times to find a count, building both battles again every time.
BENCHMARK(BM_SoldiersShared)->Arg(100)->Iterations(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoldiersShared)->Arg(1000)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoldiersNaive)->Arg(100)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoldiersNaive)->Arg(1000)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
