// How long the game scene takes to come up with each level.
//   first load: a fresh world reads scene "1", copies the level template (files parsed for the
//               first time: the process-wide cache is emptied first) and builds the navmesh;
//   reload:     the same world loads scene "1" again, as it does after every round (files and
//               navmesh cached);
//   new world:  making a world and loading level 1 in it, with the files already parsed by an
//               earlier world (warm, as every world after the first of a process) or not (cold).
// The argument is the level number (for new world: 0 cold, 1 warm).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/SharedFileCache.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

WorldConfig Config() {
    WorldConfig c;
    c.headless = true;
    c.seed = 7;
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench-level-load";
    return c;
}

void FirstLoad(benchmark::State& state) {
    LogCapture quiet;
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearSharedFileCaches();
        auto world = std::make_unique<World>(Config());
        world->settings.SetInt("level", static_cast<int>(state.range(0)));
        state.ResumeTiming();
        if (!world->LoadSceneNow("1")) state.SkipWithError("scene 1 did not load");
        state.PauseTiming();
        objects = world->objects().size();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(FirstLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void Reload(benchmark::State& state) {
    LogCapture quiet;
    World world(Config());
    world.settings.SetInt("level", static_cast<int>(state.range(0)));
    if (!world.LoadSceneNow("1")) state.SkipWithError("scene 1 did not load");
    for (auto _ : state) {
        // The end of a round: the old scene goes, the new one is made, at the end of a frame.
        world.LoadScene("1");
        world.Frame(1.0f / 60.0f);
    }
    state.counters["objects"] = static_cast<double>(world.objects().size());
}
BENCHMARK(Reload)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void NewWorld(benchmark::State& state) {
    LogCapture quiet;
    const bool warm = state.range(0) != 0;
    {
        World first(Config());
        first.settings.SetInt("level", 1);
        if (!first.LoadSceneNow("1")) state.SkipWithError("scene 1 did not load");
    }
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            ClearSharedFileCaches();
            state.ResumeTiming();
        }
        auto world = std::make_unique<World>(Config());
        world->settings.SetInt("level", 1);
        if (!world->LoadSceneNow("1")) state.SkipWithError("scene 1 did not load");
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(NewWorld)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
