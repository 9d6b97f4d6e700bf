// UI widgets: layout, fading, bindings read from data files, taps and overlay labels.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WorldPanel.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// A component with operations a button can call.
class ClickCounter : public Component {
public:
    int resets = 0, bumps = 0;
    void Reset() { ++resets; }
    void Bump() { ++bumps; }
    static void Describe(TypeBuilder<ClickCounter>& t) { t.Entry("Reset", &ClickCounter::Reset).Entry("Bump", &ClickCounter::Bump); }
};
BS_REGISTER_COMPONENT(ClickCounter)

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

TEST(UiRectLayout, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect expected;
    };
    const Rect parent{100, 50, 400, 200};  // top-left origin, y down
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
        {"offset up and right (y up)", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 40}, {260, 110, 100, 40}},
        {"pinned top-left by its corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}, {105, 55, 50, 20}},
        {"pinned bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 20}, {450, 230, 50, 20}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
        {"top bar stretched across", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {100, 50, 400, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRect(UiRect::Layout(parent, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size), c.expected);
    }
}

class WidgetsTest : public ::testing::Test {
protected:
    World& world() { return *w; }
    UiSystem& ui() { return *w->System<UiSystem>(); }
    SceneObject& Widget(const char* name, SceneObject* parent, Vec2 pos, Vec2 size) {
        SceneObject& o = w->CreateObject(name, parent);
        auto& r = o.Add<UiRect>();
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return o;
    }
    test::TestWorld w{true};
};

TEST_F(WidgetsTest, ACanvasScalerKeepsTheLayoutOnOtherScreens) {
    SceneObject& bar = Widget("bar", nullptr, {0, -10}, {200, 40});
    auto& barRect = *bar.Get<UiRect>();
    barRect.anchorMin = barRect.anchorMax = barRect.pivot = {0.5f, 1};
    ExpectRect(barRect.ScreenRect({1080, 1920}), {440, 10, 200, 40});  // no scaler: raw pixels

    auto& scaler = w->CreateObject("ui scale").Add<CanvasScaler>();
    struct Case {
        Vec2 screen;
        float match;
        float scale;
        float minimumWidth = 0;
    };
    const Case cases[] = {
        {{540, 960}, 0.5f, 1},     // the reference itself
        {{1080, 1920}, 0.5f, 2},   // the same phone at full resolution
        {{960, 540}, 0.5f, 1},     // landscape: wider by as much as it is lower
        {{1080, 960}, 0, 2},       // follow the width
        {{1080, 960}, 1, 1},       // follow the height
        // A tall phone: halfway would leave 1170 / 2.39 = 489 units across; 540 must fit.
        {{1170, 2532}, 0.5f, 2.39052f},
        {{1170, 2532}, 0.5f, 1170.0f / 540, 540},
        {{1080, 1920}, 0.5f, 2, 540},  // wide enough already: unchanged
    };
    for (const auto& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        scaler.minimumWidth = c.minimumWidth;
        EXPECT_NEAR(scaler.ScaleFor(c.screen), c.scale, 1e-4) << c.screen.x << "x" << c.screen.y;
    }
    scaler.matchWidthOrHeight = 0.5f;
    scaler.minimumWidth = 0;
    // Insets: the root lays out inside the safe area, and scales for its size.
    w->input.safeInsets = {0, 100, 0, 100};
    ExpectRect(barRect.ScreenRect({1080, 2120}), {340, 120, 400, 80});
    w->input.safeInsets = {};
    ExpectRect(barRect.ScreenRect({1080, 1920}), {340, 20, 400, 80});
    EXPECT_EQ(barRect.ScreenScale({1080, 1920}), Vec2(2)) << "text grows with it";
    scaler.gameObject().SetActive(false);
    ExpectRect(barRect.ScreenRect({1080, 1920}), {440, 10, 200, 40});
}

TEST_F(WidgetsTest, AWideScreenTakesTheWidePlacementWhenThereIsOne) {
    // Across the top of a tall screen; in the top-left corner of a wide one, narrower.
    SceneObject& hint = Widget("hint", nullptr, {0, -10}, {400, 50});
    auto& r = *hint.Get<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 1};
    r.wideAnchor = r.widePivot = {0, 1};
    r.widePosition = {12, -10};
    r.wideSize = {300, 50};
    ExpectRect(r.ScreenRect({500, 1000}), {50, 10, 400, 50});
    // Not asked for: the one placement everywhere.
    ExpectRect(r.ScreenRect({1000, 500}), {300, 10, 400, 50});
    r.wide = true;
    ExpectRect(r.ScreenRect({500, 1000}), {50, 10, 400, 50});
    ExpectRect(r.ScreenRect({1000, 500}), {12, 10, 300, 50});
    // A square screen is not wide.
    ExpectRect(r.ScreenRect({600, 600}), {100, 10, 400, 50});
}

TEST_F(WidgetsTest, ChildrenLayOutInsideTheirParentsAndPanels) {
    Vec2 screen{1000, 500};
    SceneObject& bar = Widget("bar", nullptr, {0, 0}, {0, 100});
    auto& barRect = *bar.Get<UiRect>();
    barRect.anchorMin = {0, 1};
    barRect.anchorMax = {1, 1};
    barRect.pivot = {0.5f, 1};
    SceneObject& holder = w->CreateObject("plain holder", &bar);  // no rect: skipped
    SceneObject& icon = Widget("icon", &holder, {100, 0}, {20, 20});
    ExpectRect(barRect.ScreenRect(screen), {0, 0, 1000, 100});
    ExpectRect(icon.Get<UiRect>()->ScreenRect(screen), {590, 40, 20, 20});

    // An object's scale grows its rectangle about the pivot (here the top centre of the bar)
    // and carries down to its children's offsets and sizes.
    bar.SetLocalScale({1, 2, 1});
    ExpectRect(barRect.ScreenRect(screen), {0, 0, 1000, 200});
    ExpectRect(icon.Get<UiRect>()->ScreenRect(screen), {590, 80, 20, 40});
    EXPECT_EQ(icon.Get<UiRect>()->ScreenScale(screen), Vec2(1, 2));
    bar.SetLocalScale({1, 1, 1});

    // A world panel's rectangle is centred on its projected point; its scale applies below it.
    SceneObject& panel = Widget("panel", nullptr, {0, 0}, {200, 40});
    auto& wp = panel.Add<WorldPanel>();
    wp.scale = 0.5f;
    wp.SetProjection({300, 400}, true);
    SceneObject& cell = Widget("cell", &panel, {-40, 0}, {10, 10});
    ExpectRect(panel.Get<UiRect>()->ScreenRect(screen), {250, 390, 100, 20});
    ExpectRect(cell.Get<UiRect>()->ScreenRect(screen), {277.5f, 397.5f, 5, 5});
}

TEST_F(WidgetsTest, FadeGroupsMultiplyDownTheHierarchy) {
    SceneObject& top = w->CreateObject("top");
    SceneObject& mid = w->CreateObject("mid", &top);
    SceneObject& leaf = w->CreateObject("leaf", &mid);
    auto& image = leaf.Add<Image>();
    image.color.a = 0.8f;
    EXPECT_FLOAT_EQ(image.EffectiveAlpha(), 0.8f);
    top.Add<FadeGroup>().alpha = 0.5f;
    auto& midFade = mid.Add<FadeGroup>();
    midFade.alpha = 0.5f;
    EXPECT_FLOAT_EQ(image.EffectiveAlpha(), 0.2f);
    // Scripts count a fade below zero; it draws as transparent, not as negative.
    midFade.alpha = -0.1f;
    EXPECT_FLOAT_EQ(image.EffectiveAlpha(), 0.0f);
    leaf.Add<FadeGroup>().alpha = 1;
    midFade.alpha = 1;
    EXPECT_FLOAT_EQ(image.EffectiveAlpha(), 0.4f);
}

const char* kMenu = R"({"objects": [
  {"name": "Counter", "id": "counter", "components": [{"type": "ClickCounter"}]},
  {"name": "Restart", "components": [
     {"type": "UiRect", "sizeDelta": [200, 80]},
     {"type": "Button", "onClick": [
        {"target": "counter", "component": "ClickCounter", "call": "Reset"},
        {"target": "counter", "component": "ClickCounter", "call": "Bump"}]}]},
  {"name": "Name", "components": [
     {"type": "InputField", "onEndEdit": [{"target": "counter", "component": "ClickCounter", "call": "Bump"}]}]}
]})";

TEST_F(WidgetsTest, BindingsReadFromAFileCallTheirOperations) {
    w.assets.Write("scenes/menu.json", kMenu);
    ASSERT_TRUE(w->LoadSceneNow("menu"));
    auto* counter = w->FindFirst<ClickCounter>();
    auto* button = w->FindFirst<Button>();
    auto* field = w->FindFirst<InputField>();
    ASSERT_TRUE(counter && button && field);
    button->Click();
    EXPECT_EQ(counter->resets, 1);
    EXPECT_EQ(counter->bumps, 1);
    field->Submit("Ada");
    EXPECT_EQ(field->text, "Ada");
    EXPECT_EQ(counter->bumps, 2);
    // A named target that is gone calls nothing (and does not fall back to the button).
    w->Destroy(counter->gameObject());
    w.Frames(1);
    LogCapture log;
    button->Click();
    EXPECT_TRUE(log.Contains("Reset"));
}

TEST_F(WidgetsTest, BadBindingsAreReportedWhenTheFileIsRead) {
    struct Case {
        const char* binding;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"target": "counter", "component": "NoSuchThing", "call": "Reset"})",
         "/objects/1/components/0/onClick/0/component: unknown component \"NoSuchThing\""},
        {R"({"target": "counter", "component": "ClickCounter", "call": "Explode"})",
         "/objects/1/components/0/onClick/0/call: ClickCounter has no entry \"Explode\""},
        {R"({"target": "plain", "component": "ClickCounter", "call": "Reset"})",
         "/objects/1/components/0/onClick/0/target: object \"Plain\" has no ClickCounter"},
        {R"({"target": "nobody", "component": "ClickCounter", "call": "Reset"})",
         "/objects/1/components/0/onClick/0/target: no object with id \"nobody\""},
        {R"({"target": "counter", "component": "ClickCounter", "cal": "Reset"})",
         "/objects/1/components/0/onClick/0/cal: unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string scene = std::string(R"({"objects": [
          {"name": "Counter", "id": "counter", "components": [{"type": "ClickCounter"}]},
          {"name": "Button", "components": [{"type": "Button", "onClick": [)") + c.binding + R"(]}]},
          {"name": "Plain", "id": "plain"}]})";
        auto file = w.assets.Write("scenes/bad.json", scene);
        auto problems = Assets::Validate(file, w.assets.path());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0].file.ends_with("scenes/bad.json")) << problems[0].file;
        EXPECT_NE(problems[0].ToString().find(std::string("bad.json: ") + c.expected), std::string::npos)
            << problems[0].ToString();
    }
}

TEST_F(WidgetsTest, TapClicksTheTopMostInteractableButtonUnderThePoint) {
    w->input.screenSize = {1000, 1000};
    auto& counter = w->CreateObject("counter").Add<ClickCounter>();
    auto makeButton = [&](const char* name, SceneObject* parent, Vec2 pos, Vec2 size, const char* call) -> Button& {
        SceneObject& o = Widget(name, parent, pos, size);
        auto& b = o.Add<Button>();
        b.onClick.push_back(EntryBinding{counter.gameObject().ref(), "ClickCounter", call, true});
        return b;
    };
    // A big panel button with a small child button over its centre, and a later sibling panel
    // overlapping its right edge.
    Button& back = makeButton("back", nullptr, {0, 0}, {400, 400}, "Reset");
    Button& front = makeButton("front", &back.gameObject(), {0, 0}, {50, 50}, "Bump");
    Button& later = makeButton("later", nullptr, {200, 0}, {100, 100}, "Bump");

    struct Case {
        const char* name;
        Vec2 point;  // input coordinates: origin bottom-left
        const Button* expected;
    };
    const Case cases[] = {
        {"child over its parent", {500, 500}, &front},
        {"parent outside the child", {400, 400}, &back},
        {"later root over an earlier one", {690, 500}, &later},
        {"nothing there", {50, 50}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui().Tap(c.point), c.expected);
    }
    EXPECT_EQ(counter.resets, 1);
    EXPECT_EQ(counter.bumps, 2);

    // Not interactable, disabled or on an inactive object: the button beneath gets the tap.
    front.interactable = false;
    EXPECT_EQ(ui().Tap({500, 500}), &back);
    front.interactable = true;
    front.SetEnabled(false);
    EXPECT_EQ(ui().Tap({500, 500}), &back);
    front.SetEnabled(true);
    later.gameObject().SetActive(false);
    EXPECT_EQ(ui().Tap({690, 500}), &back);
    // The y axis flips: a point near the top of the screen is not one near the bottom.
    back.gameObject().Get<UiRect>()->anchoredPosition = {0, 300};
    EXPECT_EQ(ui().Tap({600, 820}), &back);
    EXPECT_EQ(ui().Tap({600, 180}), nullptr);

    // A button on a world panel is hit where the panel was projected, and not while it is off
    // screen.
    SceneObject& panel = Widget("panel", nullptr, {0, 0}, {100, 100});
    auto& wp = panel.Add<WorldPanel>();
    Button& onPanel = makeButton("on panel", &panel, {0, 0}, {40, 40}, "Bump");
    wp.SetProjection({100, 900}, true);
    EXPECT_EQ(ui().Tap({100, 100}), &onPanel);
    wp.SetProjection({100, 900}, false);
    EXPECT_EQ(ui().Tap({100, 100}), nullptr);
}

// Draws one label in its overlay step and one (ignored) in its frame step.
class Hud : public Component {
public:
    void OnFrame() override { gui::Label(world(), {0, 0, 10, 10}, "too early", {}); }
    void OnOverlay() override {
        gui::GuiStyle style;
        style.fontSize = 40;
        gui::Label(world(), {5, 6, 70, 80}, "fps 60", style);
    }
};
BS_REGISTER_COMPONENT(Hud)

TEST_F(WidgetsTest, OverlayLabelsAreRecordedOnlyInsideTheOverlayStep) {
    gui::Label(world(), {0, 0, 1, 1}, "outside any frame", {});
    EXPECT_TRUE(ui().overlayLabels().empty());
    w->CreateObject("hud").Add<Hud>();
    for (int frame = 0; frame < 3; ++frame) {
        w.Frames(1);
        auto labels = ui().overlayLabels();
        ASSERT_EQ(labels.size(), 1u);  // last frame's label is gone
        EXPECT_EQ(labels[0].text, "fps 60");
        EXPECT_EQ(labels[0].rect, (Rect{5, 6, 70, 80}));
        EXPECT_EQ(labels[0].style.fontSize, 40);
    }
}

TEST_F(WidgetsTest, TheSystemListsLiveWidgets) {
    SceneObject& o = w->CreateObject("label");
    auto& label = o.Add<TextLabel>();
    auto& image = w->CreateObject("image").Add<Image>();
    EXPECT_EQ(ui().graphics(), (std::vector<Graphic*>{&label, &image}));
    o.SetActive(false);
    EXPECT_EQ(ui().graphics(), (std::vector<Graphic*>{&image}));
    o.SetActive(true);
    EXPECT_EQ(ui().graphics(), (std::vector<Graphic*>{&image, &label}));
}

}  // namespace
}  // namespace bs
