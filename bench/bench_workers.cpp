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
#include "bench/BareRatio.h"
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

// The best of three rounds, so that a cold start does not flatter the workers.
double BareFrameNanos() {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        World world(Config());
        StartRound(world, false);
        const double ns = bench::NanosPerPass(kRoundFrames, [&] { world.Frame(kFrame); });
        if (round == 0 || ns < best) best = ns;
    }
    return best;
}

void FourWorkers(benchmark::State& state) {
    LogCapture quiet;
    const double bare = BareFrameNanos();
    World world(Config());
    StartRound(world, true);
    int played = 0;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration paused{};
    for (auto _ : state) {
        world.Frame(kFrame);
        if (++played == kRoundFrames) {
            state.PauseTiming();
            const auto p = std::chrono::steady_clock::now();
            StartRound(world, true);
            paused += std::chrono::steady_clock::now() - p;
            played = 0;
            state.ResumeTiming();
        }
    }
    const double perFrame =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start - paused).count() /
        static_cast<double>(state.iterations());
    state.counters["x_bare"] = perFrame / bare;
    state.counters["bare_us"] = bare / 1000;
    state.counters["worker_us"] = (perFrame - bare) / 4 / 1000;
}
BENCHMARK(FourWorkers)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
