// Worlds side by side: the frames per second of eight seeded rounds on eight threads against one
// round on one thread. "throughput_x" is eight worlds' frames per second over one world's: 8 when
// the worlds share nothing that makes them wait for each other and the machine has eight free
// cores.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

constexpr int kFrames = 600;  // ten seconds of a round, from the first tap on

WorldConfig Config(int index) {
    WorldConfig c;
    c.headless = true;
    c.seed = static_cast<uint32_t>(index + 1);
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    c.dataDir = std::filesystem::temp_directory_path() / ("bricksiege-bench-worlds-" + std::to_string(index));
    c.inputScript = "tap@0.1";
    return c;
}

// Seconds from the moment every world was ready until the last finished its frames.
double RunWorlds(int count) {
    std::latch ready(count + 1);
    std::latch go(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            LogCapture quiet;
            World world(Config(i));
            world.LoadSceneNow("1");
            ready.count_down();
            go.wait();
            for (int f = 0; f < kFrames; ++f) world.Frame(1.0f / 60.0f);
        });
    ready.arrive_and_wait();
    const auto start = std::chrono::steady_clock::now();
    go.count_down();
    for (auto& t : threads) t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EightWorldsAgainstOne(benchmark::State& state) {
    double one = 0, eight = 0;
    for (auto _ : state) {
        one += RunWorlds(1);
        eight += RunWorlds(8);
    }
    const double n = static_cast<double>(state.iterations());
    const double oneFps = kFrames / (one / n), eightFps = 8 * kFrames / (eight / n);
    state.counters["one_world_fps"] = oneFps;
    state.counters["eight_worlds_fps"] = eightFps;
    state.counters["throughput_x"] = eightFps / oneFps;
    state.counters["cores"] = std::thread::hardware_concurrency();
}
BENCHMARK(EightWorldsAgainstOne)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
