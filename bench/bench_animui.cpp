// Per-frame cost of animation and UI state:
//   animators: 1,000 workers on the game's worker controller (seven layers: the body's and one
//              per brick icon), walking (four tracks on the body and the axe) or chopping (the
//              same plus two events a blow, heard by a component on the worker), one
//              AnimationSystem update per iteration. Beside it, a bare loop over 1,000 plain
//              objects advances a clip time with wrap, interpolates the walk's bob (the body's
//              keyed height) and writes it to the object's local position; the ratio is the
//              counter "x_bare". The engine does more per animator than the bare loop (every
//              layer's transitions, four tracks, rotations from Euler angles): the ratio is what
//              the general machinery costs over the one thing a hand-written bob would do.
//   layout:    N brick icons on world panels, their screen rectangles and faded alphas, as the
//              renderer asks for them each frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BareRatio.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/WorldPanel.h"

namespace bs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<World> MakeWorld() {
    WorldConfig c;
    c.dataDir = std::filesystem::temp_directory_path() / "bricksiege-bench-animui";
    c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
    c.seed = 1;
    return std::make_unique<World>(c);
}

constexpr int kAnimators = 1000;

// Hears every event the worker's controller raises, as the worker's own components do in the
// game (an event nobody hears is warned about, which would time the warnings instead).
class Chopper : public Component {
public:
    long blows = 0;
    void ChopTower() { ++blows; }
    void Ignore() {}
    static void Describe(TypeBuilder<Chopper>& t) {
        t.Entry("ChopTower", &Chopper::ChopTower)
            .Entry("DisableTowerBricks", &Chopper::Ignore)
            .Entry("ChopOff", &Chopper::Ignore)
            .Entry("CanvasGrp", &Chopper::Ignore)
            .Entry("SetCanvasGroupAlpha", &Chopper::Ignore);
    }
};
BS_REGISTER_COMPONENT(Chopper)

// The animated parts of a worker: body, axe and the brick panel's six icons.
SceneObject& MakeWorker(World& world) {
    SceneObject& w = world.CreateObject("worker");
    world.CreateObject("Body", &w);
    world.CreateObject("Axe", &w);
    SceneObject& icons = world.CreateObject("Icons", &world.CreateObject("Brick panel", &w));
    for (int k = 0; k < 6; ++k) world.CreateObject("brickIcon", &icons);
    return w;
}

// Spread the animators' speeds a little so their clips (and events) do not run in step.
float SpeedOf(int i) { return 0.9f + 0.2f * static_cast<float>(i) / kAnimators; }

// Nanoseconds per pass of the bare loop: each object plays the walk's bob, keys taken from the
// controller.
double BareBobNanos(const AnimState& walk) {
    const AnimTrack* bob = nullptr;
    for (const AnimTrack& t : walk.tracks)
        if (t.path == "Body" && t.property == TrackProperty::Position) bob = &t;
    std::vector<float> keyTimes, keyHeights;
    for (const AnimKey& k : bob->keys) {
        keyTimes.push_back(k.time);
        keyHeights.push_back(k.value.y);
    }
    struct Bobber {
        float time = 0;
        float speed = 1;
        Vec3 localPosition{0};
    };
    std::vector<Bobber> items(kAnimators);
    for (int i = 0; i < kAnimators; ++i) items[static_cast<size_t>(i)].speed = SpeedOf(i);
    const float length = walk.length;
    const size_t last = keyTimes.size() - 1;
    return bench::NanosPerPass(500, [&] {
        for (Bobber& b : items) {
            b.time += kFrame * b.speed;
            if (b.time >= length) b.time -= length;
            size_t k = 1;
            while (k < last && keyTimes[k] < b.time) ++k;
            const float f = (b.time - keyTimes[k - 1]) / (keyTimes[k] - keyTimes[k - 1]);
            b.localPosition = Vec3(0, keyHeights[k - 1] + (keyHeights[k] - keyHeights[k - 1]) * f, 0);
        }
    });
}

void BM_Animators(benchmark::State& state, const char* stateParam) {
    auto world = MakeWorld();
    auto* animation = world->System<AnimationSystem>();
    std::vector<Chopper*> choppers;
    for (int i = 0; i < kAnimators; ++i) {
        SceneObject& w = MakeWorker(*world);
        choppers.push_back(&w.Add<Chopper>());
        Animator& a = w.Add<Animator>();
        a.SetController("worker");
        a.speed = SpeedOf(i);
        a.SetBool(stateParam, true);
    }
    for (int i = 0; i < 3; ++i) animation->AnimationUpdate(kFrame);  // tracks bound, state entered

    const AnimatorController& worker = *choppers.front()->gameObject().Get<Animator>()->controllerData();
    const AnimLayer& body = worker.layers.front();
    const double bare = BareBobNanos(body.states[static_cast<size_t>(body.FindState("walk"))]);
    for (Chopper* c : choppers) c->blows = 0;
    bench::TimeAgainstBare(state, bare, [&] { animation->AnimationUpdate(kFrame); });

    long blows = 0;
    for (Chopper* c : choppers) blows += c->blows;
    state.counters["blows_per_update"] = static_cast<double>(blows) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK_CAPTURE(BM_Animators, walk, "walk")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Animators, chop, "chop")->Unit(benchmark::kMicrosecond);

void BM_PanelLayout(benchmark::State& state) {
    auto world = MakeWorld();
    const int n = static_cast<int>(state.range(0));
    std::vector<const Image*> images;
    std::vector<const UiRect*> rects;
    for (int i = 0; i < n; i += 6) {
        SceneObject& panel = world->CreateObject("panel");
        panel.Add<WorldPanel>().SetProjection({100.0f + i, 200}, true);
        panel.Add<UiRect>().sizeDelta = {240, 40};
        for (int k = 0; k < 6 && i + k < n; ++k) {
            SceneObject& icon = world->CreateObject("icon", &panel);
            icon.Add<UiRect>().anchoredPosition = {-95.0f + 38 * k, 0};
            icon.Add<FadeGroup>().alpha = 0.5f;
            images.push_back(&icon.Add<Image>());
            rects.push_back(icon.Get<UiRect>());
        }
    }
    const Vec2 screen{540, 960};
    for (auto _ : state) {
        float sum = 0;
        for (size_t i = 0; i < images.size(); ++i) sum += rects[i]->ScreenRect(screen).x + images[i]->EffectiveAlpha();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PanelLayout)->Arg(36)->Arg(360);

}  // namespace
}  // namespace bs

BENCHMARK_MAIN();
