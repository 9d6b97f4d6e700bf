// The worker's frame step: pauses, the health tower shared by three workers, the end of the match.
#include <gtest/gtest.h>

#include "match/GameNames.h"
#include "match/Nexus.h"
#include "match/Tower.h"
#include "platform/animation/Animator.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "tests/agents/AgentWorld.h"

namespace bs {
namespace {

class WorkerStateMachine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.ok());
        a.Run(0.6f);
        ASSERT_EQ(a.m->gameState, GameState::Start);
    }
    test::AgentWorld a;
};

TEST_F(WorkerStateMachine, APauseThatLandsOnExactlyZeroEnds) {
    // A pause counted down to exactly 0 (or drawn as 0 on the way home) must not leave the worker
    // standing for good.
    struct Case {
        PlayState state;
        float delay;
    };
    for (const Case& c : {Case{PlayState::GoToCollect, 0}, Case{PlayState::BackToBase, 0},
                         Case{PlayState::GoToCollect, 1.0f / 60}}) {
        SCOPED_TRACE(EnumName(c.state));
        AIManager& w = *a.yellow;
        w.playState = c.state;
        w.shuffleTowers = 0;
        w.arrived = false;
        w.calculateDelay = 1;
        w.delay = c.delay;
        a.Run(1.0f / 60);
        EXPECT_EQ(w.shuffleTowers, c.state == PlayState::GoToCollect ? 2 : 1) << "the walk began";
        EXPECT_TRUE(w.navMeshAgent->enabled());
    }
}

TEST_F(WorkerStateMachine, EveryWorkerAtOrOnItsWayToTheHealthTowerMovesOnOnceItIsGone) {
    // Three computer workers set off for the health tower; the first to finish its chop takes it.
    a.m->HPTower->SetActive(true);
    a.m->HPTowerIsActive = true;
    for (int i = 0; i < 3; ++i) {
        AIManager& w = *a.computer(i);
        w.StopAllSequences();
        // No blows: the workers stand at the tower until the test says which one takes it.
        w.animator->SetEnabled(false);
        w.playState = PlayState::GoToCollect;
        w.arrived = false;
    }
    a.Run(1.0f / 60);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.computer(i)->playState, PlayState::GoToCollectHP);
    a.Run(12);
    // The stands are apart: all three arrive and chop.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.computer(i)->playState, PlayState::CollectHP) << i;
    a.m->crossImage->SetActive(true);

    AIManager& taker = *a.yellow;
    const float before = taker.myNexus->life;
    taker.ChopHP();
    EXPECT_FLOAT_EQ(taker.myNexus->life, before + 20);
    EXPECT_FALSE(a.m->HPTowerIsActive);
    EXPECT_FALSE(a.m->crossImage->activeSelf()) << "the notice goes with the tower";
    EXPECT_EQ(a.m->HPTower->tag(), tags::kUntagged);
    a.Run(2.0f / 60);
    for (int i = 0; i < 3; ++i) {
        AIManager& w = *a.computer(i);
        EXPECT_NE(w.playState, PlayState::GoToCollectHP) << i;
        EXPECT_NE(w.playState, PlayState::CollectHP) << i;
        EXPECT_FALSE(w.HP) << i;
    }
    // A blow that ends another chop on the tower that is gone heals nothing.
    const float greenLife = a.green->myNexus->life;
    a.green->ChopHP();
    EXPECT_FLOAT_EQ(a.green->myNexus->life, greenLife);
}

TEST_F(WorkerStateMachine, AWorkerAtTheHealthTowerWithFewTowersLeftMovesOnAfterTheRegrowth) {
    // The health tower goes while a computer worker with only three towers left chops it or walks
    // to it: the regrowth that starts then must send the worker on; it used to keep it standing.
    for (PlayState state : {PlayState::CollectHP, PlayState::GoToCollectHP}) {
        SCOPED_TRACE(EnumName(state));
        test::AgentWorld b;
        ASSERT_TRUE(b.ok());
        b.Run(0.6f);
        AIManager& w = *b.yellow;
        w.StopAllSequences();
        w.animator->SetEnabled(false);
        for (int i = 0; i < 3; ++i) {
            SceneObject& t = *w.collectibleTowersTransform.front();
            const int id = t.Get<Tower>()->ID;
            t.SetActive(false);
            t.Get<Tower>()->life = 0;
            w.collectibleTowersTransform.erase(w.collectibleTowersTransform.begin());
            w.collectibleTowers.erase(w.collectibleTowers.begin());
            w.selectedTowerArchive.push_back(id);
            w.selectedTowerArchiveForTransform.push_back(id);
            w.selectedTowerArchiveForBricks.push_back(id);
        }
        w.playState = state;
        w.arrived = state == PlayState::CollectHP;
        w.HP = state == PlayState::CollectHP;
        // Another worker has just taken it.
        b.m->HPTowerIsActive = false;
        b.Run(1.5f);
        EXPECT_EQ(w.collectibleTowers.size(), 6u) << "the towers regrew";
        EXPECT_TRUE(w.playState == PlayState::GoToCollect || w.playState == PlayState::BackToBase)
            << EnumName(w.playState);
        EXPECT_FALSE(w.HP);
    }
}

TEST_F(WorkerStateMachine, ThePlayersWorkerChopsOnlyItsOwnTowersThoughTheirIDsRepeat) {
    // Tower IDs 1 to 6 repeat in every base. Standing at a green tower that carries the player's
    // tower tag, the player's worker must not start on its own tower of the same ID, metres away.
    for (int i = 0; i < 3; ++i) a.computer(i)->SetEnabled(false);
    AIManager& w = *a.blue;
    AIManager& green = *a.green;
    SceneObject& foreign = *green.collectibleTowersTransform[0];
    foreign.SetTag(tags::kMyTower);
    w.gameObject().SetPosition(green.collectibleTowers[0]->position());
    a.Run(1);
    EXPECT_EQ(w.playState, PlayState::GoToCollect);
    EXPECT_TRUE(w.stickMotor->canMove);
    EXPECT_TRUE(w.selectedTowerArchive.empty());
    // Its own towers are still its own: at the stand of its own first tower it starts chopping it.
    foreign.SetTag(tags::kUntagged);
    w.gameObject().SetPosition(w.collectibleTowers[0]->position());
    a.Run(1.0f / 60);
    EXPECT_EQ(w.playState, PlayState::Collect);
    EXPECT_EQ(w.selectedTower, 0);
}

TEST_F(WorkerStateMachine, ThePlayersWorkerChopsTheHealthTowerWithinReachAndTakesItAtTheThirdBlow) {
    a.m->HPTower->SetActive(true);
    a.m->HPTowerIsActive = true;
    a.m->crossImage->SetActive(true);
    // The computer's workers stay out of it.
    for (int i = 0; i < 3; ++i) a.computer(i)->SetEnabled(false);
    AIManager& w = *a.blue;
    w.gameObject().SetPosition(Vec3(0, 0, -1));
    a.Run(1.0f / 60);
    EXPECT_EQ(w.playState, PlayState::GoToCollectHP);
    EXPECT_TRUE(w.HP);
    EXPECT_FALSE(w.stickMotor->canMove);
    a.Run(1.5f);
    EXPECT_TRUE(a.m->HPTowerIsActive) << "not after one blow";
    a.Run(2);
    EXPECT_FALSE(a.m->HPTowerIsActive);
    EXPECT_FLOAT_EQ(w.myNexus->life, 50);
    EXPECT_FALSE(a.m->crossImage->activeSelf());
    EXPECT_EQ(w.playState, PlayState::GoToCollect);
    EXPECT_TRUE(w.stickMotor->canMove);
    EXPECT_EQ(w.collectedBricks, 0) << "the health tower gives no bricks";
}

TEST_F(WorkerStateMachine, TheHealthTowerHealsByTwentyUpToSixty) {
    for (const auto& [from, to] : {std::pair{30.0f, 50.0f}, std::pair{50.0f, 60.0f}, std::pair{60.0f, 60.0f}}) {
        a.m->HPTowerIsActive = true;
        a.green->myNexus->life = from;
        a.green->ChopHP();
        EXPECT_FLOAT_EQ(a.green->myNexus->life, to) << from;
    }
}

TEST_F(WorkerStateMachine, TheEndOfTheMatchStopsEveryWorkersSequences) {
    struct Case {
        GameState end;
        const char* playerPose;
        const char* computerPose;
    };
    for (const Case& c : {Case{GameState::Lose, "defeat", "victory"}, Case{GameState::Win, "victory", "defeat"}}) {
        SCOPED_TRACE(EnumName(c.end));
        test::AgentWorld b;
        ASSERT_TRUE(b.ok());
        b.Run(0.6f);
        AIManager* all[] = {b.blue, b.green, b.yellow, b.purple};
        // Every worker is mid-way through pouring 9 stacks into its base.
        for (AIManager* w : all) {
            w->collectedBricks = 9;
            for (int s = 0; s < 9; ++s) {
                SceneObject& stack = *w->collectedBricksBehind[size_t(s)];
                stack.SetActive(true);
                for (SceneObject* brick : stack.children()) brick->SetActive(true);
            }
            w->StartSequence(sequences::kFillBase);
        }
        b.Run(0.1f);
        b.m->gameState = c.end;
        // Long enough for the 9 stacks to have been poured (0.9 s), short of the reload at 3 s.
        b.Run(2.5f);
        for (AIManager* w : all) {
            SCOPED_TRACE(w->gameObject().name);
            EXPECT_EQ(w->playState, PlayState::none);
            EXPECT_EQ(w->setWin, 1);
            EXPECT_EQ(w->collectedBricks, 9) << "the filling never finished";
            EXPECT_TRUE(w->creeps.empty());
            EXPECT_FALSE(w->navMeshAgent->enabled());
            EXPECT_EQ(w->animator->currentState(), w == b.blue ? c.playerPose : c.computerPose);
        }
        if (c.end == GameState::Lose) {
            EXPECT_TRUE(b.loader->lose);
        } else {
            EXPECT_TRUE(b.loader->win);
            EXPECT_EQ(b.world->settings.GetInt("level", 0), 2) << "the win's level step is saved";
        }
    }
}

}  // namespace
}  // namespace bs
