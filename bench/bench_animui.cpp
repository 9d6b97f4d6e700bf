// Per-frame cost of animation and UI state:
//   animators: N soldiers on the game's soldier controller, swinging (events and four tracks
//              each), evaluated through whole frames;
//   layout:    N brick icons on world panels, their screen rectangles and faded alphas, as the
//              renderer asks for them each frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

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

void BM_Animators(benchmark::State& state) {
    auto world = MakeWorld();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject& o = world->CreateObject("soldier");
        for (const char* part : {"Body", "Weapon"}) world->CreateObject(part, &o);
        Animator& a = o.Add<Animator>();
        a.SetController("soldierRanged");
        a.SetBool("a", true);
    }
    world->Frame(kFrame);
    for (auto _ : state) world->Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Animators)->Arg(16)->Arg(128)->Arg(512);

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
