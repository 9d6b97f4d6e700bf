#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// Counts the clicks a button binding sends it.
class TapProbe : public Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
    static void Describe(TypeBuilder<TapProbe>& t) { t.Entry("Hit", &TapProbe::Hit); }
};
BS_REGISTER_COMPONENT(TapProbe)

// What the first touch looked like on one frame.
struct FrameInput {
    int touchCount;
    TouchPhase phase;
    Vec2 position;
    bool mouseDown, mouseHeld, mouseUp, latched;
    Vec2 joystick;
    bool escape;
};

class ScriptedInputTest : public ::testing::Test {
protected:
    void Start(const std::string& script) {
        WorldConfig c;
        c.dataDir = data.path();
        c.seed = 7;
        c.inputScript = script;
        world = std::make_unique<World>(c);
    }
    // Runs `n` frames, recording the input as the frame saw it after polling.
    std::vector<FrameInput> Run(int n) {
        std::vector<FrameInput> out;
        for (int i = 0; i < n; ++i) {
            world->Frame(test::kFrame);
            const Input& in = world->input;
            out.push_back({in.touchCount, in.touches[0].phase, in.touches[0].position, in.mouseDown[0],
                           in.mouseHeld[0], in.mouseUp[0], in.firstTouchBeganSinceStep, in.joystick,
                           in.GetKey(Key::Escape)});
        }
        return out;
    }

    test::TempDir data;
    std::unique_ptr<World> world;
};

TEST_F(ScriptedInputTest, OnlyMadeForAScript) {
    Start("");
    EXPECT_EQ(world->System<ScriptedInput>(), nullptr);
    Start("tap@0.1");
    ASSERT_NE(world->System<ScriptedInput>(), nullptr);
}

TEST_F(ScriptedInputTest, TapBeginsOnOneFrameAndEndsOnTheNext) {
    Start("tap@0.1:100,200");
    auto frames = Run(12);
    int began = -1, ended = -1, seen = 0;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const FrameInput& f = frames[static_cast<size_t>(i)];
        if (f.touchCount == 0) continue;
        ++seen;
        if (f.phase == TouchPhase::Began) began = i;
        if (f.phase == TouchPhase::Ended) ended = i;
    }
    // Frame k (0-based) polls at time (k + 1) / 60: the first at or past 0.1 s is k = 5.
    EXPECT_EQ(began, 5);
    EXPECT_EQ(ended, 6);
    EXPECT_EQ(seen, 2);
    const FrameInput& down = frames[5];
    // Script points are top-left based; input is bottom-left based (screen 960 high).
    EXPECT_EQ(down.position, Vec2(100, 960 - 200));
    EXPECT_TRUE(down.mouseDown && down.mouseHeld && !down.mouseUp);
    const FrameInput& up = frames[6];
    EXPECT_TRUE(!up.mouseDown && !up.mouseHeld && up.mouseUp);
    EXPECT_FALSE(frames[7].mouseUp);
    EXPECT_TRUE(world->System<ScriptedInput>()->finished());
}

TEST_F(ScriptedInputTest, TapInAFrameWithoutAFixedStepReachesTheNextStep) {
    // Long frames and short ones: a 5 ms frame runs no fixed step, yet the tap still counts.
    class Counter : public Component {
    public:
        int began = 0;
        void OnPhysics() override {
            const Input& in = world().input;
            if (in.touchCount > 0 && in.touches[0].phase == TouchPhase::Began) ++began;
        }
    };
    Start("tap@0.003");
    auto& probe = world->CreateObject("probe").Add<Counter>();
    world->Frame(0.001f);
    world->Frame(0.005f);  // the tap begins here, no fixed step
    world->Frame(0.02f);   // released, but the step still sees it begin
    world->Frame(0.02f);
    EXPECT_EQ(probe.began, 1);
}

TEST_F(ScriptedInputTest, HoldAndDragTrackTheirTouch) {
    Start("hold@0.1:0.1 drag@0.5:0,0>100,0:0.1");
    auto frames = Run(45);
    int held = 0;
    for (size_t i = 0; i < 30; ++i)
        if (frames[i].touchCount == 1 && frames[i].phase == TouchPhase::Stationary) ++held;
    EXPECT_GE(held, 4);  // down for about six frames in all
    // The drag starts at the left edge and ends exactly at its end point.
    int dragBegan = -1, dragEnded = -1;
    for (size_t i = 25; i < frames.size(); ++i) {
        if (frames[i].touchCount == 0) continue;
        if (frames[i].phase == TouchPhase::Began) dragBegan = static_cast<int>(i);
        if (frames[i].phase == TouchPhase::Ended) dragEnded = static_cast<int>(i);
    }
    ASSERT_GE(dragBegan, 0);
    ASSERT_GT(dragEnded, dragBegan + 1);
    EXPECT_EQ(frames[static_cast<size_t>(dragBegan)].position, Vec2(0, 960));
    EXPECT_EQ(frames[static_cast<size_t>(dragEnded)].position, Vec2(100, 960));
    const FrameInput& mid = frames[static_cast<size_t>(dragBegan + 2)];
    EXPECT_EQ(mid.phase, TouchPhase::Moved);
    EXPECT_GT(mid.position.x, 0);
    EXPECT_LT(mid.position.x, 100);
}

TEST_F(ScriptedInputTest, RelativeDragStartsAtTheCentre) {
    // 540 x 960 screen: the centre is (270, 480) either way up; +40 down the screen is -40 in input.
    Start("drag@0.05:-70,40:0.1");
    auto frames = Run(20);
    std::vector<Vec2> path;
    for (auto& f : frames)
        if (f.touchCount) path.push_back(f.position);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), Vec2(270, 480));
    EXPECT_EQ(path.back(), Vec2(200, 440));
}

TEST_F(ScriptedInputTest, StickAndKeyAreHeldForTheirDuration) {
    Start("stick@0.1:0.5,-1:0.2 stick@0.2:1,0:0.05 key@0.1:Escape:0.1");
    auto frames = Run(24);
    // Before, during (with overlapping sticks added and clamped), and after.
    EXPECT_EQ(frames[0].joystick, Vec2(0));
    EXPECT_EQ(frames[7].joystick, Vec2(0.5f, -1));
    EXPECT_EQ(frames[12].joystick, Vec2(1, -1));
    EXPECT_EQ(frames[22].joystick, Vec2(0));
    EXPECT_FALSE(frames[4].escape);
    EXPECT_TRUE(frames[7].escape);
    EXPECT_FALSE(frames[13].escape);
    for (auto& f : frames) EXPECT_EQ(f.touchCount, 0);
    EXPECT_TRUE(world->quitRequested());
}

TEST_F(ScriptedInputTest, MiddleDragWheelAndOneFrameKeys) {
    // A middle-button drag up the screen with Alt and Control held, a wheel turn, and a press
    // of F3 that lasts one frame.
    Start("key@0.05:lalt:0.2 key@0.05:lctrl:0.2 drag@0.05:0,-60:0.1:2 wheel@0.3:-3 key@0.4:F3");
    struct Seen {
        bool middle, middleDown, alt, ctrl, f3, f3Down;
        int touches;
        float mouseY, wheel;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 40; ++i) {
        world->Frame(test::kFrame);
        const Input& in = world->input;
        seen.push_back({in.GetMouseButton(2), in.GetMouseButtonDown(2), in.GetKey(Key::LeftAlt),
                        in.GetKey(Key::LeftControl), in.GetKey(Key::F3), in.GetKeyDown(Key::F3), in.touchCount,
                        in.GetAxis("Mouse Y"), in.GetAxis("Mouse ScrollWheel")});
    }
    int middleFrames = 0, downs = 0, f3Frames = 0, f3Downs = 0, wheelFrames = 0;
    float travelled = 0, wheel = 0;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.touches, 0);  // the middle button is no touch
        middleFrames += s.middle;
        downs += s.middleDown;
        if (s.middle) {
            EXPECT_TRUE(s.alt);
            EXPECT_TRUE(s.ctrl);
        }
        travelled += s.mouseY;
        f3Frames += s.f3;
        f3Downs += s.f3Down;
        wheelFrames += s.wheel != 0;
        wheel += s.wheel;
    }
    EXPECT_GE(middleFrames, 5);
    EXPECT_EQ(downs, 1);
    // 60 pixels up the screen is +60 in input, a tenth of it on the axis.
    EXPECT_NEAR(travelled, 6, 1e-3f);
    EXPECT_EQ(wheelFrames, 1);
    EXPECT_FLOAT_EQ(wheel, -3);
    EXPECT_EQ(f3Frames, 1);
    EXPECT_EQ(f3Downs, 1);
    EXPECT_FALSE(seen.back().alt);
    EXPECT_TRUE(world->System<ScriptedInput>()->finished());
}

TEST_F(ScriptedInputTest, TapClicksTheButtonUnderIt) {
    // One tap on the centred button, one beside it.
    Start("tap@0.05 tap@0.2:10,10");
    SceneObject& ui = world->CreateObject("button");
    ui.Add<UiRect>();
    auto& probe = ui.Add<TapProbe>();
    auto& button = ui.Add<Button>();
    EntryBinding b;
    b.component = "TapProbe";
    b.call = "Hit";
    button.onClick.push_back(b);
    Run(20);
    EXPECT_EQ(probe.hits, 1);
}

}  // namespace
}  // namespace bs
