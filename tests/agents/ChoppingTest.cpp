// Blows on brick towers, the decision after a tower, and the regrowth of felled towers. The blows
// are raised here as the chop clip's events would raise them, with the worker's animator off.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "match/GameNames.h"
#include "match/Nexus.h"
#include "match/Tower.h"
#include "platform/animation/Animator.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/ui/FadeGroup.h"
#include "tests/agents/AgentWorld.h"

namespace bs {
namespace {

std::set<SceneObject*> Objects(const std::vector<Ref<>>& list) {
    std::set<SceneObject*> out;
    for (auto& o : list) out.insert(o.Get());
    return out;
}

class Chopping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.ok());
        a.Run(0.6f);
    }
    // Puts the worker at tower `index` of its list, ready for its first blow.
    void AtTower(AIManager& w, int index) {
        w.StopAllSequences();
        w.animator->SetEnabled(false);
        w.navMeshAgent->SetEnabled(false);
        w.playState = PlayState::Collect;
        w.arrived = true;
        w.selectedTower = index;
        w.chopCount = 0;
        w.choopeedTower = w.regrowingTowers = w.choppingTowers = w.HP = false;
    }
    void Blow(AIManager& w) {
        w.ChopTower();
        w.DisableTowerBricks();
        a.Run(0.4f);
    }
    static Tower& TowerAt(AIManager& w, int index) { return *w.collectibleTowersTransform[size_t(index)]->Get<Tower>(); }
    // A soldier of the player's stands in for an attack: while the player has none, every
    // worker's frame step clears its base's isAttacked.
    void UnderAttack(AIManager& w) {
        a.blue->creeps.emplace_back(&a.world->CreateObject("stand-in soldier"));
        w.myNexus->isAttacked = true;
    }
    test::AgentWorld a;
};

TEST_F(Chopping, ThreeCountedBlowsFellATowerAndPutThreeStacksOnTheBack) {
    AIManager& w = *a.green;
    AtTower(w, 2);
    Ref<> tower = w.collectibleTowersTransform[2];
    for (int blow = 1; blow <= 3; ++blow) {
        Blow(w);
        EXPECT_EQ(tower->Get<Tower>()->life, 3 - blow);
        EXPECT_EQ(tower->Get<Tower>()->bricks.size(), size_t(15 - 5 * blow));
        EXPECT_EQ(w.collectedBricks, blow);
        EXPECT_TRUE(w.collectedBricksBehind[size_t(blow - 1)]->activeSelf());
    }
    EXPECT_FALSE(tower->activeSelf());
    EXPECT_EQ(tower->tag(), tags::kUntagged);
    EXPECT_EQ(w.collectibleTowers.size(), 5u);
    EXPECT_EQ(w.collectibleTowersTransform.size(), 5u);
    EXPECT_TRUE(std::find(w.collectibleTowersTransform.begin(), w.collectibleTowersTransform.end(), tower) ==
                w.collectibleTowersTransform.end());
    EXPECT_TRUE(w.playState == PlayState::BackToBase || w.playState == PlayState::GoToCollect);
}

TEST_F(Chopping, ARefusedBlowTakesNothing) {
    // Refused: past the third blow, on a felled tower, while a block flag is set, on the health
    // tower (which used to take bricks from the last brick tower chopped), and at a tower index
    // that is no longer on the lists.
    struct Case {
        const char* what;
        void (*prepare)(AIManager&);
    };
    const Case cases[] = {
        {"fourth blow", [](AIManager& w) { w.chopCount = 4; }},
        {"life 0", [](AIManager& w) { w.collectibleTowersTransform[0]->Get<Tower>()->life = 0; }},
        {"regrowing", [](AIManager& w) { w.regrowingTowers = true; }},
        {"health tower", [](AIManager& w) { w.HP = true; }},
        {"gone index", [](AIManager& w) { w.selectedTower = 6; }},
        {"negative index", [](AIManager& w) { w.selectedTower = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AIManager& w = *a.yellow;
        AtTower(w, 0);
        w.choppedTower = 0;
        c.prepare(w);
        const int life = TowerAt(w, 0).life;
        const size_t bricks = TowerAt(w, 0).bricks.size();
        const int stacks = w.collectedBricks;
        Blow(w);
        EXPECT_EQ(TowerAt(w, 0).life, life);
        EXPECT_EQ(TowerAt(w, 0).bricks.size(), bricks);
        EXPECT_EQ(w.collectedBricks, stacks);
        TowerAt(w, 0).life = 3;
    }
}

TEST_F(Chopping, AFullBackSendsTheWorkerHomeAndNeverReadsPastTheLastStack) {
    AIManager& w = *a.purple;
    AtTower(w, 1);
    w.collectedBricks = 27;
    w.ChopTower();
    EXPECT_EQ(w.playState, PlayState::BackToBase);
    // Held here: the walk home would pour the load.
    w.SetEnabled(false);
    w.DisableTowerBricks();
    a.Run(0.4f);
    EXPECT_EQ(w.collectedBricks, 27);
    EXPECT_EQ(TowerAt(w, 1).life, 3);
    // Even raised on its own, the stack sequence stops at the last stack.
    w.StartSequence(sequences::kOpenBricksBehind);
    a.Run(0.3f);
    EXPECT_EQ(w.collectedBricks, 27);
}

TEST_F(Chopping, AFullBackLeavesTheHealthTowerAndTheNextTowerGivesBricks) {
    // A worker at the health tower with 27 stacks leaves it at its next blow. Its next brick tower
    // must give bricks: chopped as the health tower it gave none, and the third blow took the
    // health tower from wherever the worker stood.
    a.m->HPTower->SetActive(true);
    a.m->HPTowerIsActive = true;
    for (AIManager* w : {a.blue, a.green}) {
        SCOPED_TRACE(w->gameObject().name);
        AtTower(*w, 0);
        w->HP = true;
        w->playState = PlayState::CollectHP;
        w->collectedBricks = 27;
        Blow(*w);
        EXPECT_FALSE(w->HP);
        if (w == a.green) EXPECT_EQ(w->playState, PlayState::BackToBase);
        else EXPECT_TRUE(w->stickMotor->canMove) << "the player's worker is let go";

        // Poured meanwhile; on to a brick tower, HP as the full back left it.
        const bool hp = w->HP;
        AtTower(*w, 0);
        w->HP = hp;
        w->collectedBricks = 0;
        Ref<> tower = w->collectibleTowersTransform[0];
        const float core = w->myNexus->life;
        for (int blow = 0; blow < 3; ++blow) Blow(*w);
        EXPECT_EQ(w->collectedBricks, 3);
        EXPECT_EQ(tower->Get<Tower>()->life, 0);
        EXPECT_TRUE(a.m->HPTowerIsActive) << "the health tower still stands";
        EXPECT_FLOAT_EQ(w->myNexus->life, core);
    }
}

TEST_F(Chopping, ARefusedBlowKeepsTheChopGoingToItsClosingBlow) {
    // Each chop clip is one blow and the blow's steps re-arm the next; a refused blow must re-arm
    // too, so that the fourth, closing blow comes and sends the worker on. With the chop clip
    // playing, the worker used to stand at the tower for good.
    struct Case {
        const char* what;
        void (*prepare)(AIManager&);
    };
    const Case cases[] = {
        {"felled tower still listed", [](AIManager& w) { w.collectibleTowersTransform[0]->Get<Tower>()->life = 0; }},
        {"gone index", [](AIManager& w) { w.selectedTower = 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh round each time, so that no clip of the last case is still playing.
        test::AgentWorld b;
        ASSERT_TRUE(b.ok());
        b.Run(0.6f);
        AIManager& w = *b.yellow;
        AtTower(w, 0);
        c.prepare(w);
        w.animator->SetEnabled(true);
        w.animator->SetBool(anim::kChop, true);
        for (int frame = 0; frame < 8 * 60 && w.playState == PlayState::Collect; ++frame) b.Run(1.0f / 60);
        EXPECT_NE(w.playState, PlayState::Collect);
        EXPECT_EQ(w.record.blows, 0) << "no blow took bricks";
    }
}

TEST_F(Chopping, AnAttackedWorkerDecidesOnTheStacksOfItsLastBlowToo) {
    // The decision after the felling blow sees that blow's stack at any frame rate: from 0 stacks
    // the third blow makes 3 and an attacked worker goes home; with fewer than 3 it goes on as if
    // not attacked. Either way it leaves the tower.
    struct Case {
        int life;
        int stacksBefore;
        bool home;
    };
    for (const Case& c : {Case{3, 0, true}, Case{1, 0, false}, Case{2, 0, false}, Case{1, 2, true}}) {
        SCOPED_TRACE(::testing::Message() << "life " << c.life << ", stacks " << c.stacksBefore);
        AIManager& w = *a.green;
        AtTower(w, 0);
        UnderAttack(w);
        w.collectedBricks = c.stacksBefore;
        TowerAt(w, 0).life = c.life;
        for (int i = 0; i < c.life; ++i) Blow(w);
        EXPECT_EQ(w.collectedBricks, c.stacksBefore + c.life);
        if (c.home)
            EXPECT_EQ(w.playState, PlayState::BackToBase);
        else
            EXPECT_NE(w.playState, PlayState::Collect) << w.chopCount << " " << w.animator->currentState() << " chop=" << w.animator->GetBool(anim::kChop) << " idle=" << w.animator->GetBool(anim::kIdle) << " en=" << w.animator->enabled() << " " << w.choppingTowers << w.choopeedTower << w.regrowingTowers;
        // Put the tower back for the next case.
        w.StopAllSequences();
        w.collectibleTowers = w.collectibleTowers_base;
        w.collectibleTowersTransform = w.collectibleTowersTransform_base;
        for (auto& t : w.collectibleTowersTransform) t->Get<Tower>()->life = 3;
    }
}

TEST_F(Chopping, RegrowthPutsFelledTowersBackOnceWithTheirOwnTags) {
    for (AIManager* w : {a.blue, a.green}) {
        SCOPED_TRACE(w->gameObject().name);
        w->SetEnabled(false);
        const auto allStands = w->collectibleTowers;
        const auto allTowers = w->collectibleTowersTransform;
        const std::string loadTag = allTowers[0]->tag();
        // Three towers felled; one chosen twice and one chosen but never felled.
        for (int i = 0; i < 3; ++i) {
            SceneObject& t = *w->collectibleTowersTransform.front();
            t.SetActive(false);
            t.SetTag(tags::kUntagged);
            t.Get<Tower>()->life = 0;
            t.Get<Tower>()->bricks.clear();
            w->collectibleTowersTransform.erase(w->collectibleTowersTransform.begin());
            w->collectibleTowers.erase(w->collectibleTowers.begin());
        }
        for (int id : {1, 2, 2, 3, 5}) {
            w->selectedTowerArchive.push_back(id);
            w->selectedTowerArchiveForTransform.push_back(id);
            w->selectedTowerArchiveForBricks.push_back(id);
        }
        w->StartSequence(sequences::kReGrowTowers);
        a.Run(1.2f);
        EXPECT_EQ(w->collectibleTowers.size(), 6u);
        ASSERT_EQ(w->collectibleTowersTransform.size(), 6u);
        EXPECT_EQ(Objects(w->collectibleTowersTransform), Objects(allTowers));
        for (size_t i = 0; i < 6; ++i) {
            SceneObject& t = *w->collectibleTowersTransform[i];
            Tower& tower = *t.Get<Tower>();
            EXPECT_EQ(w->collectibleTowers[i]->Get<Tower>()->ID, tower.ID) << "the lists stay index-parallel";
            EXPECT_TRUE(t.activeSelf());
            EXPECT_EQ(t.tag(), loadTag);
            EXPECT_EQ(tower.life, 3);
            EXPECT_EQ(Objects(tower.bricks).size(), tower.bricks.size());
            EXPECT_EQ(tower.bricks.size(), 15u);
        }
    }
    // Only the player's towers are the ones its nearest-tower search may find.
    EXPECT_EQ(a.world->FindAllWithTag(tags::kMyTower).size(), 6u);
}

TEST_F(Chopping, TheIconFadeLowersByATenthAndStopsWhenTheNextBlowEmptiesTheList) {
    AIManager& w = *a.green;
    AtTower(w, 0);
    Blow(w);
    ASSERT_FALSE(w.brickImages.empty());
    // One icon, so that each frame lowers it once.
    w.brickImages.resize(1);
    FadeGroup& first = *w.brickImages.front()->Get<FadeGroup>();
    first.alpha = 1;
    w.SetCanvasGroupAlpha();
    EXPECT_FLOAT_EQ(first.alpha, 0.9f);
    a.Run(1.0f / 60);
    EXPECT_FLOAT_EQ(first.alpha, 0.8f);
    w.brickImages.clear();
    a.Run(0.2f);
    EXPECT_FLOAT_EQ(first.alpha, 0.8f);
}

// The worker remembers each icon's fade: icons that go and icons made after them (perhaps at a
// gone one's address) each fade their own.
TEST_F(Chopping, AnIconMadeAfterAGoneOneFadesItsOwnFade) {
    AIManager& w = *a.green;
    AtTower(w, 0);
    Blow(w);
    ASSERT_FALSE(w.brickImages.empty());
    w.brickImages.resize(1);
    SceneObject& old = *w.brickImages.front();
    FadeGroup& oldFade = *old.Get<FadeGroup>();
    oldFade.alpha = 1;
    w.SetCanvasGroupAlpha();
    w.brickImages.clear();
    a.Run(1.0f / 60);
    EXPECT_FLOAT_EQ(oldFade.alpha, 0.9f);
    SceneObject* icon = &old;
    for (int round = 0; round < 3; ++round) {
        a.world->Destroy(*icon);
        a.Run(1.0f / 60);
        SceneObject& fresh = a.world->CreateObject("icon");
        FadeGroup& fade = fresh.Add<FadeGroup>();
        fade.alpha = 1;
        w.brickImages = {Ref<>(fresh)};
        w.SetCanvasGroupAlpha();
        EXPECT_FLOAT_EQ(fade.alpha, 0.9f) << "round " << round;
        icon = &fresh;
        w.brickImages.clear();
        a.Run(1.0f / 60);
    }
}

}  // namespace
}  // namespace bs
