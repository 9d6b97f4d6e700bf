#pragma once
// Our benchmarks put each engine service beside a bare loop doing the same work by hand, timed
// in the same run, and report the ratio as the counter "x_bare" (with the bare time itself as
// "bare_us").
#include <benchmark/benchmark.h>

#include <chrono>

namespace bs::bench {

/// Nanoseconds per pass of `pass`, averaged over `passes` passes.
template <class Pass>
double NanosPerPass(int passes, Pass&& pass) {
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < passes; ++p) {
        pass();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / passes;
}

/// Runs the benchmark's loop over `step` and reports its cost per iteration against a bare
/// pass of `bareNanos`.
template <class Step>
void TimeAgainstBare(benchmark::State& state, double bareNanos, Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) step();
    const double perStep = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["x_bare"] = perStep / bareNanos;
    state.counters["bare_us"] = bareNanos / 1000;
}

}  // namespace bs::bench
