// Draws tiny scenes through the real renderer with no display (Mesa's software GL behind SDL's
// offscreen driver) and checks the pixels. CI has no display: these must run there, so a
// missing GL context fails loudly rather than skipping.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/kit/BladeTrail.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Gui.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/WorldPanel.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

constexpr int kW = 160, kH = 120;

struct Pixel {
    int r, g, b;
};

class OffscreenRender : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WorldConfig c;
        c.headless = false;
        c.seed = 3;
        c.width = kW;
        c.height = kH;
        c.dataDir = data.path();
        c.assetsDir = assets.path();
        world = std::make_unique<World>(c);
        renderer = world->System<Renderer>();
        ASSERT_NE(renderer, nullptr) << "no GL context offscreen: " << Renderer::LastError();
        camera = &world->CreateObject("camera").Add<Camera>();
        camera->background = Color{0.2f, 0.4f, 0.8f, 1};
        camera->fieldOfView = 60;
    }

    MeshRenderer& Box(Vec3 at, Color color) {
        auto& r = world->CreateObject("box").Add<MeshRenderer>();
        r.gameObject().SetPosition(at);
        r.material.color = color;
        return r;
    }

    void Draw() {
        renderer->CaptureNextFrame();
        world->Frame(test::kFrame);
        ASSERT_EQ(renderer->capturedWidth(), kW);
        ASSERT_EQ(renderer->capturedHeight(), kH);
    }
    // Top-left origin, like the screen.
    Pixel At(int x, int y) const {
        const uint8_t* p = renderer->capturedPixels().data() + (static_cast<size_t>(y) * kW + x) * 4;
        return {p[0], p[1], p[2]};
    }
    static bool Near(Pixel p, Color c, int tolerance = 3) {
        return std::abs(p.r - static_cast<int>(c.r * 255 + 0.5f)) <= tolerance &&
               std::abs(p.g - static_cast<int>(c.g * 255 + 0.5f)) <= tolerance &&
               std::abs(p.b - static_cast<int>(c.b * 255 + 0.5f)) <= tolerance;
    }
    static bool Reddish(Pixel p) { return p.r > 80 && p.r > 2 * p.g && p.r > 2 * p.b; }

    test::TempDir data, assets;
    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
};

TEST_F(OffscreenRender, ClearsToTheCameraBackgroundAndDrawsWhatItSees) {
    Box(Vec3(0, 0, 5), Color{1, 0, 0, 1});
    Draw();
    EXPECT_TRUE(Near(At(2, 2), camera->background)) << At(2, 2).r << "," << At(2, 2).g << "," << At(2, 2).b;
    EXPECT_TRUE(Near(At(kW - 3, kH - 3), camera->background));
    const Pixel centre = At(kW / 2, kH / 2);
    EXPECT_TRUE(Reddish(centre)) << centre.r << "," << centre.g << "," << centre.b;
    // A unit box 5 ahead under a 60 degree view covers about a fifth of the height: not the corners
    // of its own square's surroundings.
    EXPECT_TRUE(Near(At(kW / 2, kH / 2 - 30), camera->background));
    EXPECT_EQ(renderer->stats().instances, 1);
}

TEST_F(OffscreenRender, DrawsOnlyVisibleRenderersOnActiveObjectsOnTheRightSide) {
    struct Case {
        const char* what;
        Vec3 at;
        bool hidden, inactive, disabled;
        bool seen;
    };
    const Case cases[] = {
        {"in view", Vec3(0, 0, 5), false, false, false, true},
        {"hidden", Vec3(0, 0, 5), true, false, false, false},
        {"inactive object", Vec3(0, 0, 5), false, true, false, false},
        {"disabled renderer", Vec3(0, 0, 5), false, false, true, false},
        {"behind the camera", Vec3(0, 0, -5), false, false, false, false},
    };
    for (const Case& c : cases) {
        MeshRenderer& r = Box(c.at, Color{1, 0, 0, 1});
        r.visible = !c.hidden;
        r.SetEnabled(!c.disabled);
        r.gameObject().SetActive(!c.inactive);
        Draw();
        EXPECT_EQ(Reddish(At(kW / 2, kH / 2)), c.seen) << c.what;
        world->Destroy(r.gameObject());
        world->Frame(test::kFrame);
    }
}

TEST_F(OffscreenRender, ScreenRightIsTheCameraRightAndTheSunLightsTops) {
    // Looking down from above at two boxes: the one at +x must land on the right half.
    camera->gameObject().SetPosition(Vec3(0, 8, 0));
    camera->gameObject().SetRotation(QuatFromEuler(Vec3(90, 0, 0)));
    Box(Vec3(1.5f, 0, 0), Color{1, 0, 0, 1});
    Box(Vec3(-1.5f, 0, 0), Color{0, 1, 0, 1});
    Draw();
    const Pixel right = At(kW / 2 + 20, kH / 2), left = At(kW / 2 - 20, kH / 2);
    EXPECT_TRUE(Reddish(right)) << right.r << "," << right.g << "," << right.b;
    EXPECT_GT(left.g, 2 * left.r);
    // A top face in full sun is brighter than the bare ambient.
    EXPECT_GT(right.r, 200);
}

TEST_F(OffscreenRender, WidgetsDrawOverTheScene) {
    Box(Vec3(0, 0, 3), Color{1, 0, 0, 1});
    // A white panel over the left half of the screen, and a big white label on the right.
    SceneObject& panel = world->CreateObject("panel");
    auto& rect = panel.Add<UiRect>();
    rect.anchorMin = Vec2(0, 0);
    rect.anchorMax = Vec2(0.5f, 1);
    rect.sizeDelta = Vec2(0);
    panel.Add<Image>().color = Color{1, 1, 1, 1};
    SceneObject& text = world->CreateObject("text");
    auto& textRect = text.Add<UiRect>();
    textRect.anchorMin = textRect.anchorMax = Vec2(0.75f, 0.5f);
    textRect.sizeDelta = Vec2(80, 60);
    auto& label = text.Add<TextLabel>();
    label.text = "IIII";
    label.fontSize = 60;
    label.color = Color{1, 1, 0, 1};
    Draw();
    EXPECT_TRUE(Near(At(10, 10), Color{1, 1, 1, 1})) << "image over the background";
    EXPECT_TRUE(Near(At(kW / 2 - 4, kH / 2), Color{1, 1, 1, 1})) << "image over the box";
    int yellow = 0;
    for (int y = kH / 2 - 20; y < kH / 2 + 20; ++y)
        for (int x = kW / 2 + 4; x < kW; ++x) {
            Pixel p = At(x, y);
            yellow += p.r > 220 && p.g > 220 && p.b < 60;
        }
    EXPECT_GT(yellow, 150) << "the label's strokes";
}

TEST_F(OffscreenRender, FillImagesCoverTheirShareOfTheRectangle) {
    struct Case {
        FillMethod method;
        float fill;
        Vec2 filledPoint, emptyPoint;  // fractions of the screen, top-left origin
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, Vec2(0.25f, 0.5f), Vec2(0.75f, 0.5f)},
        {FillMethod::Vertical, 0.5f, Vec2(0.5f, 0.75f), Vec2(0.5f, 0.25f)},
        // clockwise from the top: a quarter covers the upper right
        {FillMethod::Radial360, 0.25f, Vec2(0.6f, 0.4f), Vec2(0.4f, 0.4f)},
        {FillMethod::Horizontal, 0.0f, Vec2(-1), Vec2(0.1f, 0.5f)},
    };
    for (const Case& c : cases) {
        SceneObject& o = world->CreateObject("fill");
        auto& rect = o.Add<UiRect>();
        rect.anchorMin = Vec2(0);
        rect.anchorMax = Vec2(1);
        rect.sizeDelta = Vec2(0);
        auto& img = o.Add<FillImage>();
        img.fillMethod = c.method;
        img.fillAmount = c.fill;
        img.color = Color{1, 1, 1, 1};
        Draw();
        auto at = [&](Vec2 f) { return At(static_cast<int>(f.x * kW), static_cast<int>(f.y * kH)); };
        if (c.filledPoint.x >= 0) {
            EXPECT_TRUE(Near(at(c.filledPoint), Color{1, 1, 1, 1})) << EnumName(c.method);
        }
        EXPECT_TRUE(Near(at(c.emptyPoint), camera->background)) << EnumName(c.method) << " " << c.fill;
        world->Destroy(o);
        world->Frame(test::kFrame);
    }
}

TEST_F(OffscreenRender, BladeTrailsDrawARibbonBehindTheirTip) {
    SceneObject& tip = world->CreateObject("tip");
    tip.SetPosition(Vec3(-2, 0, 6));
    auto& trail = world->CreateObject("trail").Add<BladeTrail>();
    trail.tip = tip.ref();
    trail.lifetime = 1;
    trail.width = 0.5f;
    trail.color = Color{1, 0, 1, 1};
    trail.Init();
    trail.Activate();
    // Sweeps left to right across the middle of the view.
    for (int i = 0; i < 8; ++i) {
        tip.SetPosition(Vec3(-2 + 0.5f * i, 0, 6));
        world->Frame(test::kFrame);
    }
    Draw();
    int magenta = 0;
    for (int x = 0; x < kW; ++x) {
        Pixel p = At(x, kH / 2);
        magenta += p.r > 150 && p.b > 150 && p.g < 80;
    }
    EXPECT_GT(magenta, kW / 4) << "the ribbon spans the sweep";
    trail.Deactivate();
    for (int i = 0; i < 70; ++i) world->Frame(test::kFrame);
    Draw();
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), camera->background)) << "aged out";
}

// Writes an overlay label each frame, as game code does in its overlay step.
class OverlayProbe : public Component {
public:
    void OnOverlay() override {
        gui::GuiStyle style;
        style.fontSize = 48;
        style.textColor = Color{0, 1, 0, 1};
        gui::Label(world(), Rect{0, 0, 160, 60}, "HH", style);
    }
};

TEST_F(OffscreenRender, OverlayStepsRunInsideTheUiPass) {
    world->CreateObject("probe").Add<OverlayProbe>();
    Draw();
    int green = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            Pixel p = At(x, y);
            green += p.g > 200 && p.r < 60 && p.b < 60;
        }
    EXPECT_GT(green, 100);
}

TEST_F(OffscreenRender, WorldPanelsFollowTheirObjectOnScreen) {
    SceneObject& anchor = world->CreateObject("anchor");
    anchor.SetPosition(Vec3(2, 0, 10));
    auto& panel = anchor.Add<WorldPanel>();
    anchor.Add<UiRect>().sizeDelta = Vec2(20, 20);
    anchor.Add<Image>().color = Color{1, 1, 1, 1};
    Draw();
    Vec2 expected;
    ASSERT_TRUE(camera->WorldToScreen(anchor.position(), Vec2(kW, kH), expected));
    EXPECT_TRUE(panel.visible());
    EXPECT_NEAR(panel.screenPoint().x, expected.x, 0.5f);
    EXPECT_TRUE(Near(At(static_cast<int>(expected.x), static_cast<int>(expected.y)), Color{1, 1, 1, 1}));
    EXPECT_TRUE(Near(At(kW / 2 - 30, kH / 2), camera->background));

    anchor.SetPosition(Vec3(0, 0, -10));  // behind: hidden
    Draw();
    EXPECT_FALSE(panel.visible());
}

TEST_F(OffscreenRender, MergedStaticGeometryLooksLikeTheInstancedDraw) {
    for (int i = -2; i <= 2; ++i) Box(Vec3(i * 1.2f, 0, 8), Color{0.9f, 0.5f, 0.1f, 1});
    Draw();
    const std::vector<uint8_t> instanced = renderer->capturedPixels();
    const int instancedCalls = renderer->stats().drawCalls;
    renderer->MergeStatic();
    Draw();
    EXPECT_EQ(renderer->stats().instances, 0);
    int differing = 0;
    for (size_t i = 0; i < instanced.size(); ++i) differing += std::abs(instanced[i] - renderer->capturedPixels()[i]) > 8;
    EXPECT_LT(differing, 40);
    EXPECT_GE(instancedCalls, 2) << "sun and camera passes";
}

}  // namespace
}  // namespace bs

namespace bs {
namespace {

// A red box turned 45 degrees about the view axis: a diamond whose edges cross the pixel grid
// at a slant. Pixels mixed of box and sky show up only where the edges are multisampled.
TEST_F(OffscreenRender, EachQualityLevelSizesTheShadowMapAndMultisamplesTheEdges) {
    MeshRenderer& box = Box(Vec3(0, 0, 5), Color{1, 0, 0, 1});
    box.gameObject().SetRotation(QuatFromEuler(Vec3(0, 0, 45)));
    struct Case {
        Quality level;
        bool smoothEdges;
    };
    for (const Case c : {Case{Quality::High, true}, Case{Quality::Medium, true}, Case{Quality::Low, false}}) {
        SCOPED_TRACE(QualityName(c.level));
        renderer->SetQuality(c.level);
        Draw();
        EXPECT_EQ(renderer->shadowSize(), ParamsFor(c.level).shadowSize);
        // Software GL has only 4 multisamples: it makes 2 into 4.
        if (c.smoothEdges)
            EXPECT_GE(renderer->samples(), ParamsFor(c.level).samples);
        else
            EXPECT_EQ(renderer->samples(), 0);
        const Pixel face = At(kW / 2, kH / 2);
        ASSERT_TRUE(Reddish(face));
        const Color faceColor{face.r / 255.0f, face.g / 255.0f, face.b / 255.0f, 1};
        int mixed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!Near(At(x, y), camera->background, 8) && !Near(At(x, y), faceColor, 8)) ++mixed;
        if (c.smoothEdges)
            EXPECT_GT(mixed, 20);
        else
            EXPECT_EQ(mixed, 0);
    }
}

// The governor's steps: resolution first (the scene smaller, the window and the UI not), then
// the shadow map, then multisampling; they hold for the session and are never stored.
TEST_F(OffscreenRender, FramesThatKeepRunningLongLowerTheCostForTheSessionOnly) {
    Box(Vec3(0, 0, 5), Color{1, 0, 0, 1});
    ASSERT_EQ(renderer->quality(), Quality::High);
    ASSERT_TRUE(renderer->autoLower());
    LogCapture log;
    // 20 ms frames are at the limit, not over it.
    for (int i = 0; i < 300; ++i) world->Frame(0.020f);
    EXPECT_EQ(renderer->params(), ParamsFor(Quality::High));
    for (int i = 0; i < 41; ++i) world->Frame(0.050f);
    EXPECT_EQ(renderer->params().renderScale, kLoweredRenderScale);
    EXPECT_EQ(renderer->params().shadowSize, 2048);
    EXPECT_TRUE(log.Contains("frames ran long (median 50.0 ms over the last 2 s): the scene drawn at 75% resolution for this session"));
    Draw();
    EXPECT_EQ(renderer->sceneSize(), Vec2(120, 90)) << "three quarters of 160x120";
    EXPECT_GE(renderer->samples(), 4) << "multisampling stays at the first step";
    EXPECT_TRUE(Reddish(At(kW / 2, kH / 2))) << "the smaller scene stretched over the window";
    EXPECT_TRUE(Near(At(2, 2), camera->background)) << "the stretched picture reaches the corners";
    // 5 s of hold and a 2 s window for each later step.
    for (int i = 0; i < 140; ++i) world->Frame(0.050f);
    EXPECT_EQ(renderer->params().shadowSize, kLowestShadowSize);
    for (int i = 0; i < 140; ++i) world->Frame(0.050f);
    EXPECT_EQ(renderer->params().samples, 0);
    Draw();
    EXPECT_EQ(renderer->samples(), 0);
    EXPECT_EQ(renderer->shadowSize(), kLowestShadowSize);
    EXPECT_EQ(renderer->quality(), Quality::High) << "the level itself is the player's";
    EXPECT_FALSE(world->settings.HasKey(kQualityKey)) << "nothing stored";
    // A new scene in the same session keeps the steps.
    assets.Write("scenes/empty.json", R"({"objects": []})");
    ASSERT_TRUE(world->LoadSceneNow("empty"));
    EXPECT_EQ(renderer->params().samples, 0);
    // A pick by hand undoes them.
    renderer->SetQuality(Quality::Medium);
    EXPECT_EQ(renderer->params(), ParamsFor(Quality::Medium));

    // The next start begins at the picked level, at its full cost.
    ASSERT_TRUE(world->settings.Save());
    WorldConfig c = world->config();
    world.reset();
    world = std::make_unique<World>(c);
    renderer = world->System<Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->params(), ParamsFor(Quality::High));

    // A level named on the command line holds for the run.
    c.quality = static_cast<int>(Quality::High);
    world.reset();
    world = std::make_unique<World>(c);
    renderer = world->System<Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->autoLower());
    for (int i = 0; i < 200; ++i) world->Frame(0.050f);
    EXPECT_EQ(renderer->params(), ParamsFor(Quality::High));
}

TEST_F(OffscreenRender, APausedGameIsDimmedAndSaysPaused) {
    Draw();
    ASSERT_TRUE(Near(At(2, 2), camera->background));
    world->SetPaused(true);
    Draw();
    // Dimmed all over, and white letters across the middle row only.
    const Pixel corner = At(2, 2);
    EXPECT_LT(corner.b, static_cast<int>(camera->background.b * 255) - 20);
    auto whiteIn = [&](int y0, int y1) {
        int white = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kW; ++x) {
                const Pixel p = At(x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            }
        return white;
    };
    EXPECT_GT(whiteIn(kH / 2 - 10, kH / 2 + 10), 20);
    EXPECT_EQ(whiteIn(0, kH / 4), 0);
    world->SetPaused(false);
    Draw();
    EXPECT_TRUE(Near(At(2, 2), camera->background));
}

}  // namespace
}  // namespace bs
