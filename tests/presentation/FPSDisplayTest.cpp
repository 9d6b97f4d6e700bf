// The frame-time overlay: its line's format, the smoothing of real frame time, and its strip.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "presentation/FPSDisplay.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

std::string Line(float deltaTime) {
    char buf[48];
    FPSDisplay::FormatLine(deltaTime, buf, sizeof buf);
    return buf;
}

TEST(FPSDisplay, LineReadsMillisecondsWithOneDecimalAndWholeFrames) {
    const struct {
        float dt;
        const char* text;
    } cases[] = {
        {1.0f / 60, "16.7 ms (60 fps)"},
        {1.0f / 30, "33.3 ms (30 fps)"},
        {0.1f, "100.0 ms (10 fps)"},
        {0.0213f, "21.3 ms (47 fps)"},
        // Before any measurement there is nothing to divide by.
        {0, "0.0 ms (0 fps)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Line(c.dt), c.text) << c.dt;
}

TEST(FPSDisplay, SmoothsRealFrameTimeWhateverTheTimeScale) {
    test::TestWorld w;
    auto& fps = w->CreateObject("fps").Add<FPSDisplay>();
    const float frame = 1.0f / 60;
    // From 0, each frame closes a tenth of the gap: 60 fps shows after 46 frames, 16.7 ms after 66.
    int firstSixty = -1, firstMs = -1;
    for (int i = 1; i <= 80; ++i) {
        w.Frames(1, frame);
        if (firstSixty < 0 && Line(fps.deltaTime()).find("(60 fps)") != std::string::npos) firstSixty = i;
        if (firstMs < 0 && Line(fps.deltaTime()).rfind("16.7 ms", 0) == 0) firstMs = i;
    }
    EXPECT_EQ(firstSixty, 46);
    EXPECT_EQ(firstMs, 66);

    // A jump to 1/30 s with the game's clock stopped: about 90 % of the change after 22 frames.
    w->time.timeScale = 0;
    const float before = fps.deltaTime();
    w.Frames(22, 1.0f / 30);
    const float shown = (fps.deltaTime() - before) / (1.0f / 30 - before);
    EXPECT_NEAR(shown, 1 - std::pow(0.9f, 22.0f), 1e-3f);
    EXPECT_GT(shown, 0.89f);
}

TEST(FPSDisplay, DrawsOneWhiteLineInAStripTwoPercentOfTheScreenHigh) {
    for (auto [h, s] : {std::pair{1080, 21}, std::pair{2400, 48}, std::pair{40, 0}}) {
        Rect rect;
        gui::GuiStyle style;
        FPSDisplay::Layout(720, h, rect, style);
        EXPECT_EQ(rect, (Rect{0, 0, 720, static_cast<float>(s)})) << h;
        EXPECT_EQ(style.fontSize, static_cast<float>(s));
        EXPECT_EQ(style.alignment, TextAlign::LowerLeft);
        EXPECT_EQ(style.textColor, (Color{1, 1, 1, 1}));
    }
    // Drawn by the overlay step, which changes nothing.
    test::TestWorld w;
    auto& fps = w->CreateObject("fps").Add<FPSDisplay>();
    w.Frames(3);
    auto* ui = w->System<UiSystem>();
    ASSERT_NE(ui, nullptr);
    const float dt = fps.deltaTime();
    ui->Render();
    w->RunOverlay();
    w->RunOverlay();
    ASSERT_EQ(ui->overlayLabels().size(), 2u);
    EXPECT_EQ(ui->overlayLabels()[0].text, Line(dt));
    EXPECT_EQ(fps.deltaTime(), dt);
}

TEST(FPSDisplay, SceneOneHasItOffWithASwitchAndF3) {
    test::TestWorld w;
    ASSERT_TRUE(w->LoadSceneNow("1"));
    SceneObject* overlay = w->FindByName("Frame time");
    ASSERT_TRUE(overlay && overlay->Get<FPSDisplay>());
    EXPECT_FALSE(overlay->activeSelf());
    std::array<bool, static_cast<int>(Key::Count)> none{}, f3{};
    f3[static_cast<int>(Key::F3)] = true;
    // Each press toggles; holding it down does not. An input source sets the keys every frame.
    for (bool expected : {true, false}) {
        for (int frame = 0; frame < 3; ++frame) {
            w->input.SetKeys(f3);
            w.Frames(1);
            EXPECT_EQ(overlay->activeSelf(), expected) << frame;
        }
        w->input.SetKeys(none);
        w.Frames(1);
    }
    SceneObject* button = w->FindByName("Frame time button");
    ASSERT_TRUE(button && button->Get<Button>());
    button->Get<Button>()->Click();
    EXPECT_TRUE(overlay->activeSelf());
}

}  // namespace
}  // namespace bs
