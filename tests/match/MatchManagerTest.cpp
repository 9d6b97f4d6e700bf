// The match manager: the start of the round on the first touch, the health tower's window, the
// road step between the yellow and purple bases; and the match clock it reads.
#include <gtest/gtest.h>

#include "platform/kit/TwinStickMotor.h"
#include "platform/kit/VirtualCamera.h"
#include "platform/render/MeshRenderer.h"
#include "tests/match/MatchFixture.h"

namespace bs {
namespace {

using test::MatchWorld;

// Writes the first touch straight into the input state. The latch is separate from the phase, so a
// test can pose a finger that was already down (Moved, latch false) or a fresh tap (Began, latch
// true).
void SetTouch(World& w, int count, TouchPhase phase, bool latched) {
    w.input.touchCount = count;
    w.input.touches[0].phase = phase;
    w.input.firstTouchBeganSinceStep = latched;
}

// Checks the full result of a round start in one place. Blue may move at once while green is still
// held back. Each of the two name lists pairs a level object with a shared one, so a list that was
// not merged by the loader fails here.
void ExpectStarted(MatchWorld& w) {
    MyGameManager* m = w.manager();
    EXPECT_EQ(m->gameState, GameState::Start);
    EXPECT_EQ(m->gameStarted, 1);
    EXPECT_TRUE(w.panel()->startTimer);
    EXPECT_EQ(m->mainVirtualCam->Priority(), 20);
    EXPECT_TRUE(m->blueAIManager->stickMotor->canMove);
    EXPECT_FALSE(m->greenAIManager->stickMotor->canMove);
    for (const char* hidden : {"Level To Close", "Shared To Close"}) EXPECT_FALSE(w.Named(hidden)->activeSelf()) << hidden;
    for (const char* shown : {"Level Closed", "Shared Closed"}) EXPECT_TRUE(w.Named(shown)->activeSelf()) << shown;
}

TEST(RoundStart, ATouchAlreadyHeldWhenTheLevelBecomesReadyDoesNotStartIt) {
    for (TouchPhase held : {TouchPhase::Moved, TouchPhase::Stationary}) {
        MatchWorld w;
        // Set before Load, so the finger is already down at the moment the level becomes ready.
        SetTouch(*w, 1, held, false);
        ASSERT_TRUE(w.Load());
        w.Frames(10);
        EXPECT_EQ(w.manager()->gameState, GameState::None);
        EXPECT_EQ(w.manager()->touch.phase, held) << "the touch is still recorded";

        // A new touch does start it.
        SetTouch(*w, 1, TouchPhase::Began, true);
        // A frame of 0.02 s holds one whole physics step, and the round starts in such a step.
        w.Frames(1, 0.02f);
        ExpectStarted(w);
    }
}

TEST(RoundStart, ATapBeginningInAFrameWithoutAPhysicsStepStillStartsIt) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    // Uses up one whole step, so that the two frames of 0.01 s that follow add up to the next
    // step, which runs in the second of them.
    w.Frames(1, 0.02f);
    // Half a step: no physics step runs in this frame, and the finger is up again by the next.
    SetTouch(*w, 1, TouchPhase::Began, true);
    w.Frames(1, 0.01f);
    ASSERT_EQ(w.manager()->gameState, GameState::None);
    // With no touch left to read, the latch is what carries the tap into the next physics step.
    w->input.touchCount = 0;
    w.Frames(1, 0.01f);
    ExpectStarted(w);

    // Later touches change nothing but the recorded touch.
    w.manager()->mainVirtualCam->SetPriority(5);
    SetTouch(*w, 1, TouchPhase::Began, true);
    w.Frames(1, 0.02f);
    EXPECT_EQ(w.manager()->mainVirtualCam->Priority(), 5);
    EXPECT_EQ(w.manager()->gameStarted, 1);
}

TEST(RoundStart, NeedsTheLoadersReadyMark) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    // Load has already set the mark, so it is taken away again. The touch and the frame are those
    // that start a round elsewhere, which leaves the mark as the one difference.
    w.manager()->ready = false;
    SetTouch(*w, 1, TouchPhase::Began, true);
    w.Frames(1, 0.02f);
    EXPECT_EQ(w.manager()->gameState, GameState::None);
    EXPECT_FALSE(w.panel()->startTimer);
}

// The tower once showed only while the clock was in [30, 30.1), so any frame longer than 0.1 s
// could jump the window and the round went without it.
TEST(HealthTower, ShowsOnceOnTheFirstFrameAtOrPastThirtySeconds) {
    // `clock` is the match time before the first frame, `frame` the length of one frame in
    // seconds, and `frames` the number run before the check.
    struct Case {
        float clock, frame;
        int frames;
        bool appears;
    };
    // From 29.95, a frame of 0.1 s lands on 30.05, one of 0.2 s on 30.15 and one of 0.33 s on
    // 30.28. A second frame is allowed so that the result does not depend on whether the clock or
    // the manager runs first. The last case adds 30/60 s to 29 and stops at 29.5, short of the
    // mark.
    const Case cases[] = {
        {29.99f, 1.0f / 60, 3, true}, {29.95f, 0.1f, 2, true},  {29.95f, 0.15f, 2, true},
        {29.95f, 0.2f, 2, true},      {29.95f, 0.33f, 2, true}, {30.5f, 1.0f / 60, 1, true},
        {29.0f, 1.0f / 60, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clock " << c.clock << ", frames of " << c.frame << " s");
        MatchWorld w;
        ASSERT_TRUE(w.Load());
        // Sets the state directly instead of playing a touch. The clock counts only in this state.
        w.manager()->gameState = GameState::Start;
        w.panel()->time = c.clock;
        w.Frames(c.frames, c.frame);
        EXPECT_EQ(w.manager()->HPTowerIsActive, c.appears);
        EXPECT_EQ(w.Named("HP Tower")->activeSelf(), c.appears);
        EXPECT_EQ(w.Named("Cross")->activeSelf(), c.appears);
        if (!c.appears) continue;
        // Chopped: it stays away for the rest of the round.
        w.manager()->HPTowerIsActive = false;
        w.Named("HP Tower")->SetActive(false);
        w.Named("Cross")->SetActive(false);
        // The clock is still past 30 s in these ten frames, so time alone would bring the tower
        // back; the manager has to remember that it was shown.
        w.Frames(10, c.frame);
        EXPECT_FALSE(w.manager()->HPTowerIsActive);
        EXPECT_FALSE(w.Named("HP Tower")->activeSelf());
    }
}

TEST(MatchClock, CountsGameTimeOnlyWhileTheRoundRuns) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    tester* clock = w.panel();
    w.Frames(30, 0.25f);
    EXPECT_EQ(clock->time, 0) << "no round yet";

    w.manager()->gameState = GameState::Start;
    // Four frames of 0.25 s make 1 s. The 7.5 s that ran before the round must not be included.
    w.Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(clock->time, 1.0f);
    clock->TimerOff();
    w.Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(clock->time, 1.5f) << "the timer flag does not stop the clock";
    w->time.timeScale = 0;
    w.Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(clock->time, 1.5f) << "stands still at time scale 0";
    // Time runs again before the state changes, so the zero below comes from leaving the round and
    // not from the time scale.
    w->time.timeScale = 1;

    w.manager()->gameState = GameState::Win;
    w.Frames(1, 0.25f);
    // The clock goes back to zero when the round is over; it does not stay at 1.5.
    EXPECT_EQ(clock->time, 0);
}

TEST(MatchClock, ResetClearsTheSavedLevelSoTheNextLoadUsesLevelOne) {
    MatchWorld w;
    w->settings.SetInt("level", 2);
    w->settings.Save();
    // Saving and restarting takes the number through the disk, as in a real second session.
    w.Restart();
    ASSERT_TRUE(w.Load());
    ASSERT_EQ(w.loader()->level->name, "Level 2");
    w.panel()->Reset();
    w.Frames(1);
    // The first load is the test's own, the second the reload that Reset asked for.
    EXPECT_EQ(w->sceneLoads(), 2);
    EXPECT_EQ(w.loader()->level->name, "Level 1");
    // The key is removed, not set to 1, and the reload does not write it back.
    EXPECT_FALSE(w->settings.HasKey("level"));
}

// SetRoads on a manager made in code, with the two roads and bases it changes.
struct Roads {
    test::TestWorld w{true};
    MyGameManager* m = nullptr;

    Roads() {
        World& world = *w;
        auto road = [&](const char* name) {
            SceneObject& o = world.CreateObject(name);
            // Three different scales, so that a change to the wrong axis shows. The x scale of 5
            // is the length that kills use up, 2.5 at a time.
            o.SetLocalScale(Vec3(5, 1, 0.5f));
            o.SetPosition(Vec3(0, 0.1f, 4));
            return Ref<>(o);
        };
        auto base = [&](const char* name) {
            SceneObject& o = world.CreateObject(name);
            // Capturing a base swaps the material on this renderer.
            o.Add<MeshRenderer>();
            return Ref<>(o);
        };
        auto worker = [&](const char* name) { return Ref<AIManager>(world.CreateObject(name).Add<AIManager>()); };
        m = &world.CreateObject("manager").Add<MyGameManager>();
        m->purpleToYellowRoad = road("p2y");
        m->yellowToPurpleRoad = road("y2p");
        m->purpleBase = base("purple base");
        m->yellowBase = base("yellow base");
        m->yellowAIManager = worker("yellow");
        m->purpleAIManager = worker("purple");
        m->purpleBaseMat = Material{"purple", Color(0.5f, 0, 0.5f, 1)};
        m->yellowBaseMat = Material{"yellow", Color(1, 1, 0, 1)};
    }
};

TEST(SetRoads, AStepMovesBothRoadsAndTheSecondUsesUpARoadOfScaleFiveAndCapturesTheBase) {
    struct Case {
        WhoKilledWho who;
        float zShift;
    };
    // When yellow wins, both roads move towards negative z, and when purple wins, towards positive
    // z. The 1.25 is half of the 2.5 change in length, which is what keeps one end in place when a
    // shape is scaled about its middle.
    const Case cases[] = {{WhoKilledWho::YellowKilledPurple, -1.25f}, {WhoKilledWho::PurpleKilledYellow, 1.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.who));
        Roads r;
        MyGameManager* m = r.m;
        // The road that starts at the loser shrinks, the winner's road grows, and the loser's base
        // is the one captured. Choosing the objects here lets one body check both directions.
        const bool yellowWins = c.who == WhoKilledWho::YellowKilledPurple;
        SceneObject* shrinking = (yellowWins ? m->purpleToYellowRoad : m->yellowToPurpleRoad).Get();
        SceneObject* growing = (yellowWins ? m->yellowToPurpleRoad : m->purpleToYellowRoad).Get();
        AIManager* winner = (yellowWins ? m->yellowAIManager : m->purpleAIManager).Get();
        SceneObject* base = (yellowWins ? m->purpleBase : m->yellowBase).Get();

        m->whoKilledWho = c.who;
        m->SetRoads();
        EXPECT_FLOAT_EQ(shrinking->localScale().x, 2.5f);
        EXPECT_FLOAT_EQ(growing->localScale().x, 7.5f);
        EXPECT_FLOAT_EQ(shrinking->localScale().y, 1);
        EXPECT_FLOAT_EQ(shrinking->localScale().z, 0.5f);
        EXPECT_FLOAT_EQ(shrinking->position().z, 4 + c.zShift);
        EXPECT_FLOAT_EQ(growing->position().z, 4 + c.zShift);
        EXPECT_FLOAT_EQ(growing->position().y, 0.1f);
        EXPECT_EQ(m->whoKilledWho, WhoKilledWho::None);
        EXPECT_TRUE(shrinking->activeSelf());
        // The first step captures nothing, so the spawn count keeps its starting value of 1.
        EXPECT_EQ(winner->numOfSpawnPoints, 1);

        // SetRoads has put the value back to None, so the second kill must be reported again; with
        // None the call changes nothing.
        m->whoKilledWho = c.who;
        m->SetRoads();
        // 5 - 2.5 - 2.5 = 0: the road is used up, which hides it and hands over the base in the
        // same call.
        EXPECT_FLOAT_EQ(shrinking->localScale().x, 0);
        EXPECT_FALSE(shrinking->activeSelf());
        EXPECT_EQ(base->Get<MeshRenderer>()->material, yellowWins ? m->yellowBaseMat : m->purpleBaseMat);
        EXPECT_EQ(winner->numOfSpawnPoints, 2);
        EXPECT_TRUE(yellowWins ? m->yellowCapturedPurple : m->purpleCapturedYellowBase);
        // The flag for the opposite capture must stay clear.
        EXPECT_FALSE(yellowWins ? m->purpleCapturedYellowBase : m->yellowCapturedPurple);
    }
}

TEST(SetRoads, NoneOrAnAlreadyCapturedBaseChangesNothing) {
    struct Case {
        WhoKilledWho who;
        bool yellowCaptured, purpleCaptured;
    };
    // A kill by a side that already holds the other's base is ignored, as is None.
    const Case cases[] = {{WhoKilledWho::None, false, false},
                          {WhoKilledWho::YellowKilledPurple, true, false},
                          {WhoKilledWho::PurpleKilledYellow, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.who));
        Roads r;
        MyGameManager* m = r.m;
        m->whoKilledWho = c.who;
        m->yellowCapturedPurple = c.yellowCaptured;
        m->purpleCapturedYellowBase = c.purpleCaptured;
        m->SetRoads();
        // An ignored kill is left as it was, while a completed step resets it to None.
        EXPECT_EQ(m->whoKilledWho, c.who);
        EXPECT_FLOAT_EQ(m->purpleToYellowRoad->localScale().x, 5);
        EXPECT_FLOAT_EQ(m->yellowToPurpleRoad->localScale().x, 5);
        EXPECT_FLOAT_EQ(m->purpleToYellowRoad->position().z, 4);
        EXPECT_EQ(m->yellowAIManager->numOfSpawnPoints, 1);
        EXPECT_EQ(m->purpleAIManager->numOfSpawnPoints, 1);
    }
}

}  // namespace
}  // namespace bs
