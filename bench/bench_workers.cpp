// What the four workers of a round cost per frame, with all their sequences: level 1 started by
// a touch and played unattended, frame by frame, beside the same round with the workers' own
// steps switched off (the scene, physics, navigation and animation around them still run). Every
// 30 s of play the scene is loaded anew, so that the soldiers that green keeps making (who stand
// on their pads) do not pile up. Counters: "x_bare" (frame with workers over frame without) and
// "worker_us" (the difference per worker, in microseconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "agents/AIManager.h"
#include "match/GameManager.h"
#include "match/MyGameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kRoundFrames = 30 * 60;

WorldConfig Config() {
    WorldConfig c;
    c.headless = true;
    c.seed = 1;
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench-workers";
    return c;
}

// Loads scene "1" and starts the round with a touch, as a player would. With `workers` false the
// four workers' own steps are off.
void StartRound(World& world, bool workers) {
    world.LoadScene("1");
    world.Frame(kFrame);
    world.input.touchCount = 1;
    world.input.touches[0].phase = TouchPhase::Began;
    world.input.firstTouchBeganSinceStep = true;
    world.Frame(kFrame);
    world.input.touchCount = 0;
    world.input.firstTouchBeganSinceStep = false;
    if (workers) return;
    auto* loader = world.FindFirst<GameManager>();
    MyGameManager* m = loader ? loader->LevelManager() : nullptr;
    if (!m) return;
    for (auto* w : {&m->blueAIManager, &m->greenAIManager, &m->yellowAIManager, &m->purpleAIManager})
        if (*w) (*w)->SetEnabled(false);
}

void FourWorkers(benchmark::State& state) {
    LogCapture quiet;
    // The two rounds run side by side, a frame of each in turn, so that a busy machine slows
    // both alike.
    World working(Config()), bare(Config());
    StartRound(working, true);
    StartRound(bare, false);
    using Clock = std::chrono::steady_clock;
    Clock::duration withWorkers{}, without{};
    int played = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        working.Frame(kFrame);
        const auto t1 = Clock::now();
        bare.Frame(kFrame);
        const auto t2 = Clock::now();
        withWorkers += t1 - t0;
        without += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (++played == kRoundFrames) {
            StartRound(working, true);
            StartRound(bare, false);
            played = 0;
        }
    }
    const double n = static_cast<double>(state.iterations());
    const double perFrame = std::chrono::duration<double, std::nano>(withWorkers).count() / n;
    const double perBare = std::chrono::duration<double, std::nano>(without).count() / n;
    state.counters["x_bare"] = perFrame / perBare;
    state.counters["bare_us"] = perBare / 1000;
    state.counters["worker_us"] = (perFrame - perBare) / 4 / 1000;
}
BENCHMARK(FourWorkers)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
