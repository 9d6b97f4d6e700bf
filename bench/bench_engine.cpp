// What the engine's dispatch costs next to the plainest C++ that does the same work.
//   frame dispatch: 10,000 components' frame steps through World::Frame, beside a bare loop of
//                   virtual calls over the same objects;
//   sequences:      10,000 timed sequences resumed every frame, beside a virtual call each.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

constexpr int kCount = 10000;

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

WorldConfig Headless() {
    WorldConfig c;
    c.headless = true;
    c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench";
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    return c;
}

void BM_FrameDispatch(benchmark::State& state) {
    World world(Headless());
    for (int i = 0; i < kCount; ++i) world.CreateObject("spinner").Add<Spinner>();
    world.Frame(1.0f / 60);  // first-frame steps out of the way
    for (auto _ : state) world.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

struct Bare {
    virtual ~Bare() = default;
    virtual void Step(float dt) = 0;
};
struct BareSpinner : Bare {
    float angle = 0;
    void Step(float dt) override { angle += dt * 90; }
};

void BM_BareVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Bare>> items;
    for (int i = 0; i < kCount; ++i) items.push_back(std::make_unique<BareSpinner>());
    for (auto _ : state) {
        for (auto& b : items) b->Step(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BareVirtualLoop)->Unit(benchmark::kMicrosecond);

void BM_SequenceResumes(benchmark::State& state) {
    World world(Headless());
    for (int i = 0; i < kCount; ++i) world.CreateObject("idler").Add<Idler>().StartSequence("Tick");
    world.Frame(1.0f / 60);
    for (auto _ : state) world.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SequenceResumes)->Unit(benchmark::kMicrosecond);

// An empty world's frame: the fixed cost the two above include.
void BM_EmptyFrame(benchmark::State& state) {
    World world(Headless());
    for (auto _ : state) world.Frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
