// What the engine's dispatch costs next to the plainest C++ that does the same work.
//   frame dispatch: 10,000 components' frame steps through World::Frame, beside a bare loop of
//                   virtual calls over the same number of objects (goal: within 5x);
//   sequences:      10,000 timed sequences resumed every frame, beside a virtual call each
//                   (goal: within 3x; measured 3.4-3.5x at 1,000 and 3.8-3.9x at 10,000 on a
//                   busy machine). A resume jumps into the coroutine's own frame and the wait
//                   comes back through the scheduler's list, two places in memory per run where
//                   the bare loop touches one small object; at 10,000 runs those no longer sit
//                   in cache together.
// Each engine benchmark times its bare counterpart in the same run and reports the ratio as the
// counter "x_bare".
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BareRatio.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

// 10,000 objects is the figure we hold the engine to; 1,000 shows the cost when everything
// sits in cache.

class Spinner : public Component {
public:
    float angle = 0;
    void OnFrame() override { angle += time().deltaTime * 90; }
    Sequence Spin() {
        for (;;) {
            co_await NextFrame();
            angle += 1;
        }
    }
    static void Describe(TypeBuilder<Spinner>& t) { t.Sequence("Spin", &Spinner::Spin); }
};
BS_REGISTER_COMPONENT(Spinner)

// A component that only waits in sequences, so a frame costs the resumes alone.
class Idler : public Component {
public:
    int ticks = 0;
    Sequence Tick() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }
    static void Describe(TypeBuilder<Idler>& t) { t.Sequence("Tick", &Idler::Tick); }
};
BS_REGISTER_COMPONENT(Idler)

struct Bare {
    virtual ~Bare() = default;
    virtual void Step(float dt) = 0;
};
// Kept out of line: otherwise the compiler sees the only override, inlines it into the loop and
// vectorises the loop, and the "call" being compared with costs nothing.
struct BareSpinner : Bare {
    float angle = 0;
    [[gnu::noinline]] void Step(float dt) override { angle += dt * 90; }
};

// Nanoseconds per pass of a bare virtual-call loop over `count` objects.
double BareLoopNanos(int count) {
    std::vector<std::unique_ptr<Bare>> items;
    for (int i = 0; i < count; ++i) items.push_back(std::make_unique<BareSpinner>());
    return bench::NanosPerPass(500, [&] {
        for (auto& b : items) b->Step(1.0f / 60);
    });
}

// Runs world frames for the benchmark and reports their cost against the bare loop.
void TimeFrames(benchmark::State& state, World& world) {
    const int count = static_cast<int>(state.range(0));
    bench::TimeAgainstBare(state, BareLoopNanos(count), [&] { world.Frame(1.0f / 60); });
    state.SetItemsProcessed(state.iterations() * count);
}

WorldConfig Headless() {
    WorldConfig c;
    c.headless = true;
    c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench";
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    return c;
}

void BM_FrameDispatch(benchmark::State& state) {
    World world(Headless());
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("spinner").Add<Spinner>();
    world.Frame(1.0f / 60);  // first-frame steps out of the way
    TimeFrames(state, world);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);


void BM_BareVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Bare>> items;
    for (int i = 0; i < state.range(0); ++i) items.push_back(std::make_unique<BareSpinner>());
    for (auto _ : state) {
        for (auto& b : items) b->Step(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareVirtualLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SequenceResumes(benchmark::State& state) {
    World world(Headless());
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("idler").Add<Idler>().StartSequence("Tick");
    world.Frame(1.0f / 60);
    TimeFrames(state, world);
}
BENCHMARK(BM_SequenceResumes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// An empty world's frame: the fixed cost the two above include.
void BM_EmptyFrame(benchmark::State& state) {
    World world(Headless());
    for (auto _ : state) world.Frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
