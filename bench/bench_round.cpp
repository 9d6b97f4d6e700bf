// Whole rounds played by the pilot, headless, as the simulator plays them.
//   PeakMemoryOfOneRound/L: the process's peak resident set after one round of level L (it runs
//               first, so the figure is one world's): peak_rss_mb.
//   AutoplayRound/L/E: one round of level L in one thread, E = 1 with every step that only serves
//               the eye switched off (the logic-only limit): x_realtime is match seconds per wall
//               second (the scene's load included), x_realtime_cpu the same per second of the
//               thread's CPU time (what the round costs on a machine busy with other work),
//               us_per_frame the wall time of a frame, outcome
//               1 win, -1 loss, 0 stalemate. The same round is played once before it is timed, so
//               the process's shared caches (parsed files, built navmeshes) are as warm as they are
//               for every round of a simulator run but its first.
//   LogicOnlyLimit/L: the same seeded round both ways (warm too): x_limit is the full round's wall
//               time over the logic-only one's, same_outcome 1 when both end the same way at the
//               same time.
//   Threads/J: rounds spread over J threads, two per thread: rounds_per_s, and x_ideal, that
//               rate over J times the one-thread rate measured by Threads/1 in the same run.
// Rounds last to their outcome or 900 s of match time (Threads: 300 s).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/Round.h"
#include "platform/engine/Log.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// The settings of slot `slot`'s rounds (slot 0: one-thread rounds, 1..8: Threads' threads), kept
// in memory as the simulator keeps them.
std::shared_ptr<SettingsMemory> SettingsOf(int slot) {
    static const auto stores = [] {
        std::array<std::shared_ptr<SettingsMemory>, 9> all;
        for (auto& m : all) m = std::make_shared<SettingsMemory>();
        return all;
    }();
    return stores.at(static_cast<size_t>(slot));
}

RoundSetup Setup(int level, uint32_t seed, bool logicOnly, int slot = 0, double maxSeconds = 900) {
    RoundSetup s;
    s.config.seed = seed;
    s.config.assetsDir = fs::path(BS_SOURCE_DIR) / "assets";
    s.config.settingsMemory = SettingsOf(slot);
    s.level = level;
    s.maxSeconds = maxSeconds;
    s.logicOnly = logicOnly;
    return s;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double OutcomeCode(const RoundResult& r) {
    return r.outcome == RoundOutcome::Win ? 1 : r.outcome == RoundOutcome::Lose ? -1 : 0;
}

void PeakMemoryOfOneRound(benchmark::State& state) {
    LogCapture quiet;
    for (auto _ : state) {
        RoundResult r = PlayRound(Setup(static_cast<int>(state.range(0)), 1, false));
        benchmark::DoNotOptimize(r.frames);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(PeakMemoryOfOneRound)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void AutoplayRound(benchmark::State& state) {
    LogCapture quiet;
    const RoundSetup setup = Setup(static_cast<int>(state.range(0)), 1, state.range(1) != 0);
    benchmark::DoNotOptimize(PlayRound(setup).frames);
    double match = 0, wall = 0, cpu = 0;
    long frames = 0;
    RoundResult r;
    for (auto _ : state) {
        const double began = ThreadCpuSeconds();
        r = PlayRound(setup);
        cpu += ThreadCpuSeconds() - began;
        match += r.matchSeconds;
        wall += r.wallMilliseconds / 1000.0;
        frames += r.frames;
    }
    state.counters["x_realtime"] = wall > 0 ? match / wall : 0;
    state.counters["x_realtime_cpu"] = cpu > 0 ? match / cpu : 0;
    state.counters["us_per_frame"] = frames > 0 ? wall * 1e6 / static_cast<double>(frames) : 0;
    state.counters["match_s"] = r.matchSeconds;
    state.counters["outcome"] = OutcomeCode(r);
}
BENCHMARK(AutoplayRound)->ArgsProduct({{1, 2}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

void LogicOnlyLimit(benchmark::State& state) {
    LogCapture quiet;
    const int level = static_cast<int>(state.range(0));
    double full = 0, logic = 0;
    bool same = true;
    benchmark::DoNotOptimize(PlayRound(Setup(level, 3, false)).frames);
    for (auto _ : state) {
        const RoundResult a = PlayRound(Setup(level, 3, false));
        const RoundResult b = PlayRound(Setup(level, 3, true));
        full += a.wallMilliseconds;
        logic += b.wallMilliseconds;
        same = same && a.outcome == b.outcome && a.frames == b.frames;
    }
    state.counters["x_limit"] = logic > 0 ? full / logic : 0;
    state.counters["same_outcome"] = same ? 1 : 0;
}
BENCHMARK(LogicOnlyLimit)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

double oneThreadRate = 0;

void Threads(benchmark::State& state) {
    LogCapture quiet;
    const int jobs = static_cast<int>(state.range(0));
    const int rounds = 2 * jobs;
    double rate = 0;
    for (auto _ : state) {
        std::atomic<int> next{0};
        const auto began = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < jobs; ++t) {
            threads.emplace_back([&, t] {
                for (int i; (i = next.fetch_add(1)) < rounds;) {
                    RoundResult r = PlayRound(Setup(1 + i % 2, 100 + static_cast<uint32_t>(i), false, 1 + t, 300));
                    benchmark::DoNotOptimize(r.frames);
                }
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        rate = rounds / seconds;
    }
    if (jobs == 1) oneThreadRate = rate;
    state.counters["rounds_per_s"] = rate;
    if (oneThreadRate > 0) state.counters["x_ideal"] = rate / (jobs * oneThreadRate);
}
BENCHMARK(Threads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
