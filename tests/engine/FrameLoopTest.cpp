// The frame runs its steps in one fixed order; these tests pin it down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

std::vector<std::string> g_calls;

class Probe : public Component {
public:
    void OnCreate() override { g_calls.push_back("create"); }
    void OnEnable() override { g_calls.push_back("enable"); }
    void OnFirstFrame() override { g_calls.push_back("first"); }
    void OnPhysics() override { g_calls.push_back("physics"); }
    void OnFrame() override { g_calls.push_back("frame"); }
    void OnLate() override { g_calls.push_back("late"); }
    void OnOverlay() override { g_calls.push_back("overlay"); }
    void OnQuit() override { g_calls.push_back("quit"); }

    Sequence Tick() {
        for (;;) {
            co_await NextFrame();
            g_calls.push_back("sequence");
        }
    }
    static void Describe(TypeBuilder<Probe>& t) { t.Sequence("Tick", &Probe::Tick); }
};
BS_REGISTER_COMPONENT(Probe)

// Counts the steps a component was given, to check what the clocks read inside them.
class Clock : public Component {
public:
    int physicsSteps = 0;
    float lastPhysicsDelta = 0;
    std::vector<TouchPhase> phasesSeenInPhysics;
    void OnPhysics() override {
        ++physicsSteps;
        lastPhysicsDelta = time().deltaTime;
        if (world().input.touchCount > 0) phasesSeenInPhysics.push_back(world().input.touches[0].phase);
    }
};
BS_REGISTER_COMPONENT(Clock)

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    test::TestWorld w;
};

TEST_F(FrameLoopTest, StepsRunInTheDocumentedOrder) {
    auto& probe = w->CreateObject("probe").Add<Probe>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"create", "enable"}));
    probe.StartSequence("Tick");
    g_calls.clear();

    // Frame 1 at 1/60 s: no fixed step is due yet (0.0167 < 0.02).
    w->Frame(test::kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "frame", "sequence", "late", "overlay"}));

    // Frame 2: the accumulator passes 0.02, so one physics step comes before the frame step.
    g_calls.clear();
    w->Frame(test::kFrame);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"physics", "frame", "sequence", "late", "overlay"}));

    g_calls.clear();
    w->Quit();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"quit"}));
}

TEST_F(FrameLoopTest, ObjectMadeDuringAFrameStartsOnItsFirstFrameStepNextFrame) {
    w->Frame(test::kFrame);
    w->CreateObject("late comer").Add<Probe>();
    g_calls.clear();
    w->Frame(test::kFrame);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.front(), "first");
}

TEST_F(FrameLoopTest, FixedStepsKeepPaceWithScaledTime) {
    struct Case {
        float frame;
        float timeScale;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {1.0f / 60, 1, 60, 50},    // 1 s of 60 fps: 50 steps of 0.02 s
        {1.0f / 30, 1, 30, 50},    // 1 s of 30 fps: the same
        {1.0f / 60, 0.5f, 60, 25}, // half speed: half the steps
        {1.0f / 60, 0, 60, 0},     // stopped: none
        {1.0f, 1, 1, 16},          // a long frame is clamped to 1/3 s
    };
    for (const auto& c : cases) {
        test::TestWorld tw;
        auto& clock = tw->CreateObject("clock").Add<Clock>();
        tw->time.timeScale = c.timeScale;
        tw.Frames(c.frames, c.frame);
        EXPECT_EQ(clock.physicsSteps, c.expectedSteps) << "frame " << c.frame << " scale " << c.timeScale;
        if (c.expectedSteps) {
            EXPECT_FLOAT_EQ(clock.lastPhysicsDelta, 0.02f);
        }
    }
}

TEST_F(FrameLoopTest, ClocksAdvanceScaledAndUnscaled) {
    w->time.timeScale = 0.5f;
    w.Frames(60);
    EXPECT_NEAR(w->time.unscaledTime, 1.0, 1e-4);
    EXPECT_NEAR(w->time.time, 0.5, 1e-4);
    EXPECT_EQ(w->time.frameCount, 60);
    w->SetPaused(true);
    w.Frames(60);
    EXPECT_NEAR(w->time.time, 0.5, 1e-4) << "paused: scaled time stands still";
}

TEST_F(FrameLoopTest, ATouchBeganInAFrameWithoutAPhysicsStepReachesTheNextStep) {
    auto& clock = w->CreateObject("clock").Add<Clock>();
    // At 1/60 s the first frame has no physics step (0.0167 s < 0.02 s). The touch begins there,
    // as an input source reports it.
    w->input.touchCount = 1;
    w->input.touches[0].phase = TouchPhase::Began;
    w->input.firstTouchBeganSinceStep = true;
    w->Frame(test::kFrame);
    ASSERT_EQ(clock.physicsSteps, 0);

    // Next frame the finger is held; its physics step still sees the touch begin, once.
    w->input.touches[0].phase = TouchPhase::Stationary;
    w->Frame(test::kFrame);
    ASSERT_EQ(clock.physicsSteps, 1);
    ASSERT_EQ(clock.phasesSeenInPhysics.size(), 1u);
    EXPECT_EQ(clock.phasesSeenInPhysics[0], TouchPhase::Began);
    EXPECT_EQ(w->input.touches[0].phase, TouchPhase::Stationary) << "frame steps see the real phase";
    EXPECT_FALSE(w->input.firstTouchBeganSinceStep);

    w.Frames(2);
    EXPECT_EQ(clock.phasesSeenInPhysics.back(), TouchPhase::Stationary);
}

}  // namespace
}  // namespace bs
