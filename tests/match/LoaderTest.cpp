// The level loader: which template it copies, what it hands the match manager, the end-of-round
// sequences and the saved level number.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

#include "match/Level.h"
#include "platform/engine/Log.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/kit/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"
#include "presentation/FollowTarget.h"
#include "tests/match/MatchFixture.h"

namespace bs {
namespace {

using test::MatchWorld;

std::vector<SceneObject*> Objects(const std::vector<Ref<>>& list) {
    std::vector<SceneObject*> out;
    for (auto& r : list) out.push_back(r.Get());
    return out;
}

TEST(Loader, HandsEverySharedObjectToTheLevelsManagerAndMarksItReady) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    GameManager* g = w.loader();
    MyGameManager* m = w.manager();
    ASSERT_TRUE(g && m);
    ASSERT_TRUE(g->level);
    EXPECT_EQ(g->level->name, "Level 1");
    EXPECT_EQ(g->level->Get<Level>()->manager.Get(), m);
    EXPECT_EQ(g->currentLevel, 1);

    EXPECT_EQ(m->startAnim, g->startAnim);
    EXPECT_EQ(m->mainVirtualCam, g->mainVirtualCam);
    EXPECT_EQ(m->blueAIManager->stickMotor->camera.Get(), w.Named("Main Camera"));
    EXPECT_EQ(m->greenMeleeCreepText, g->greenMeleeCreepText);
    EXPECT_EQ(m->greenRangedCreepText, g->greenRangedCreepText);
    EXPECT_EQ(m->blueMeleeCreepText, g->blueMeleeCreepText);
    EXPECT_EQ(m->blueRangedCreepText, g->blueRangedCreepText);
    EXPECT_EQ(g->mainVirtualCam->follow.Get(), w.Named("Blue"));
    EXPECT_EQ(g->mainVirtualCam->lookAt.Get(), w.Named("Blue"));
    EXPECT_EQ(m->playerFillImage, g->playerFillImage);
    EXPECT_EQ(m->greenFillImage, g->greenFillImage);
    EXPECT_EQ(m->greenDiamondWhite, g->greenDiamondWhite);
    EXPECT_EQ(m->playerDiamondWhite, g->playerDiamondWhite);
    EXPECT_EQ(m->crossImage.Get(), w.Named("Cross"));
    EXPECT_EQ(g->AICam, m->AICamera);
    EXPECT_EQ(g->playerCam, m->PlayerCamera);
    ASSERT_TRUE(g->AICam && g->playerCam);
    // Handed-over texts must not be confused with one another.
    EXPECT_EQ(m->greenMeleeCreepText->gameObject().name, "Green Melee");
    EXPECT_EQ(m->blueRangedCreepText->gameObject().name, "Blue Ranged");

    // The level's own entries stay in front of the shared ones.
    EXPECT_EQ(Objects(m->closedObjects),
              (std::vector<SceneObject*>{w.Named("Level Closed"), w.Named("Shared Closed")}));
    EXPECT_EQ(Objects(m->toCloseObjects),
              (std::vector<SceneObject*>{w.Named("Level To Close"), w.Named("Shared To Close")}));
    EXPECT_TRUE(m->ready);
}

TEST(Loader, PicksTheTemplateOfTheSavedLevelNumber) {
    struct Case {
        std::optional<int> stored;  // nothing: nothing stored
        const char* expectedLevel;
        bool logs;  // a number without a template says so
    };
    const Case cases[] = {{std::nullopt, "Level 1", false}, {1, "Level 1", false}, {2, "Level 2", false},
                          {0, "Level 1", true},             {3, "Level 1", true},  {7, "Level 1", true},
                          {-7, "Level 1", true},            {INT_MAX, "Level 1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "nothing stored");
        MatchWorld w;
        if (c.stored) {
            w->settings.SetInt("level", *c.stored);
            w->settings.Save();
            w.Restart();
        }
        LogCapture log;
        ASSERT_TRUE(w.Load());
        ASSERT_TRUE(w.loader()->level);
        EXPECT_EQ(w.loader()->level->name, c.expectedLevel);
        EXPECT_TRUE(w.manager()->ready);
        if (c.logs) {
            EXPECT_EQ(log.Count("saved level " + std::to_string(*c.stored) + " has no level template; playing level 1"),
                      1);
        } else {
            EXPECT_EQ(log.Count("no level template"), 0);
        }
        // A number without a template is not written over: the saved value stays as it was.
        if (c.stored) {
            EXPECT_EQ(w->settings.GetInt("level", 0), *c.stored);
        }
    }
}

TEST(Loader, LevelNumberAdvancesOnAWinIsKeptOnALossAndSavedAtQuit) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    w.loader()->RecordWin();
    EXPECT_EQ(w->settings.GetInt("level", 0), 2) << "stored at once";
    w.Restart();
    EXPECT_EQ(w->settings.GetInt("level", 0), 2) << "and written to disk";
    ASSERT_TRUE(w.Load());
    EXPECT_EQ(w.loader()->level->name, "Level 2");
    w.loader()->RecordWin();
    EXPECT_EQ(w->settings.GetInt("level", 0), 1) << "after level 2 comes level 1";

    // A loss leaves the number alone, through the reload too.
    w.Restart();
    ASSERT_TRUE(w.Load());
    w.loader()->lose = true;
    w.Frames(16, 0.25f);
    EXPECT_EQ(w->sceneLoads(), 2);
    EXPECT_EQ(w.loader()->currentLevel, 1);
    EXPECT_EQ(w->settings.GetInt("level", 0), 1);

    // Quitting mid-round saves whatever the loader holds.
    w.loader()->currentLevel = 2;
    w->Quit();
    w.Restart();
    EXPECT_EQ(w->settings.GetInt("level", 0), 2);
}

struct EndCase {
    bool lose, win;
    const char* text;
    const char* camera;  // the end camera that is enabled and pushed
    const char* worker;  // what it looks at
};

class EndFlow : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndFlow, SwitchesCamerasOnceAndPushesTheEndCameraOncePerFrame) {
    const EndCase& c = GetParam();
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    w.Frames(2);
    GameManager* g = w.loader();
    SceneObject* cam = w.Named(c.camera);
    SceneObject* worker = w.Named(c.worker);
    ASSERT_TRUE(cam && worker);
    g->lose = c.lose;
    g->win = c.win;

    Vec3 before = cam->position();
    w.Frames(1);
    TextLabel* end = g->endText.Get();
    EXPECT_TRUE(end->gameObject().activeSelf());
    EXPECT_EQ(end->text, c.text);
    EXPECT_FALSE(w.Named("Main Camera")->activeSelf());
    EXPECT_FALSE(w.Named("Start Rig")->activeSelf());
    EXPECT_FALSE(w.Named("Play Rig")->activeSelf());
    EXPECT_TRUE(cam->Get<Camera>()->enabled());
    EXPECT_FALSE(cam->Get<FollowTarget>()->follow);
    EXPECT_EQ(g->end, 1);
    EXPECT_TRUE(g->rotate);

    // Later runs leave the switched objects and the text alone, but each frame's run pushes the
    // camera sideways (perpendicular to its view of the worker) by 20 physics steps' worth.
    w.Named("Main Camera")->SetActive(true);
    end->text = "changed";
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        before = cam->position();
        w.Frames(1);
        const Vec3 moved = cam->position() - before;
        EXPECT_NEAR(glm::length(moved), 20 * w->time.fixedDeltaTime, 1e-4f);
        EXPECT_NEAR(glm::dot(glm::normalize(worker->position() - before), moved), 0, 1e-4f);
        EXPECT_GT(glm::dot(cam->forward(), glm::normalize(worker->position() - before)), 0.99f);
    }
    EXPECT_TRUE(w.Named("Main Camera")->activeSelf());
    EXPECT_EQ(end->text, "changed");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EndFlow,
                         ::testing::Values(EndCase{true, false, "FAILED!", "AI Cam", "Green"},
                                           EndCase{false, true, "VICTORY!", "Player Cam", "Blue"},
                                           EndCase{true, true, "FAILED!", "AI Cam", "Green"}));

TEST(EndFlowTiming, ReloadsThreeSecondsOfGameTimeAfterTheFlagAndNeverAtTimeScaleZero) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    const float dt = 0.25f;  // exact in binary, so the 3 s deadline falls on a frame
    w.Frames(2, dt);
    w.loader()->lose = true;
    w.Frames(12, dt);  // the flag's frame and 2.75 s more
    EXPECT_EQ(w->sceneLoads(), 1);
    w.Frames(1, dt);
    EXPECT_EQ(w->sceneLoads(), 2);
    // The new scene starts afresh.
    EXPECT_FALSE(w.loader()->lose);
    EXPECT_EQ(w.manager()->gameState, GameState::None);
    EXPECT_TRUE(w.manager()->ready);

    w.loader()->win = true;
    w->time.timeScale = 0;
    w.Frames(100, dt);
    EXPECT_EQ(w->sceneLoads(), 2);
    EXPECT_EQ(w.loader()->endText->text, "VICTORY!");
}

// A finished round at time scale 0 once started a new end run every frame and never finished
// one: 2,400 runs after 40 s. One run at a time, and it still pushes the camera every frame.
TEST(EndFlowTiming, APausedFinishedRoundHoldsOneEndRun) {
    MatchWorld w;
    ASSERT_TRUE(w.Load());
    w.Frames(2);
    w.loader()->lose = true;
    w->time.timeScale = 0;
    SceneObject* cam = w.Named("AI Cam");
    for (int frame = 0; frame < 600; ++frame) {
        const Vec3 before = cam->position();
        w.Frames(1);
        ASSERT_EQ(w->scheduler().size(), 1u) << "frame " << frame;
        ASSERT_NEAR(glm::length(cam->position() - before), 20 * w->time.fixedDeltaTime, 1e-3f) << "frame " << frame;
    }
    EXPECT_EQ(w->sceneLoads(), 1);
}

}  // namespace
}  // namespace bs
