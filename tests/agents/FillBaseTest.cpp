// Pouring the carried stacks into the base: three stacks make one soldier of the pad's kind.
#include <gtest/gtest.h>

#include "combat/CornermanManager.h"
#include "match/GameNames.h"
#include "platform/physics/Collider.h"
#include "platform/ui/TextLabel.h"
#include "tests/agents/AgentWorld.h"

namespace bs {
namespace {

// Each test gets its own world `a`, run for 0.6 s before the test body so that the workers are set
// up. Tests then either call `Pour`, which starts the filling sequence directly, or hand a pad to
// a worker's `OnTrigger`, and read the results from the worker's `creeps`, counts and labels.
class FillBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.ok());
        // Set before the first frame, so the hold is in place for the whole run.
        a.holdSoldiers = true;
        a.Run(0.6f);
    }
    // Loads `stacks` on the worker's back and pours them at its `type` pad, with its own steps
    // held so that it stays put.
    void Pour(AIManager& w, int stacks, SpawnPointType type) {
        w.SetEnabled(false);
        // Whatever sequence was under way must end first, or it could go on changing the worker
        // while the new load is poured.
        w.StopAllSequences();
        w.collectedBricks = stacks;
        w.SpawnPointType = type;
        w.StartSequence(sequences::kFillBase);
        a.Run(3);
    }
    test::AgentWorld a;
};

TEST_F(FillBase, EveryThreeStacksMakeOneSoldierOfThePadsKind) {
    struct Case {
        int stacks;
        SpawnPointType pad;
        size_t soldiers;
    };
    // Whole groups of three count and the rest is lost: 8 stacks give 8 / 3 = 2 soldiers, and 2
    // stacks give none.
    const Case cases[] = {
        {8, SpawnPointType::Melee, 2}, {2, SpawnPointType::Melee, 0}, {3, SpawnPointType::Ranged, 1},
        {27, SpawnPointType::Ranged, 9}, {0, SpawnPointType::Melee, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stacks << " stacks at the " << EnumName(c.pad) << " pad");
        // A fresh world for each case, because soldiers, counts and labels add up over a worker's
        // life.
        test::AgentWorld b;
        ASSERT_TRUE(b.ok());
        b.Run(0.6f);
        AIManager& w = *b.green;
        w.SetEnabled(false);
        w.collectedBricks = c.stacks;
        w.SpawnPointType = c.pad;
        w.StartSequence(sequences::kFillBase);
        // Nine stacks take about 0.9 s to pour, so the largest case, 27 stacks, needs about 2.7 s
        // and just fits into these three seconds. A larger case needs a longer run.
        b.Run(3);
        ASSERT_EQ(w.creeps.size(), c.soldiers);
        const bool melee = c.pad == SpawnPointType::Melee;
        EXPECT_EQ(melee ? w.meleeCount : w.rangedCount, int(c.soldiers));
        // The other kind's count must stay at zero, which shows that the pad alone decides the
        // kind.
        EXPECT_EQ(melee ? w.rangedCount : w.meleeCount, 0);
        TextLabel& label = melee ? *b.m->greenMeleeCreepText : *b.m->greenRangedCreepText;
        // The label is written from the first soldier on, so a case without soldiers has no number
        // to compare.
        if (c.soldiers) {
            EXPECT_EQ(label.text, std::to_string(c.soldiers));
        }
        for (auto& s : w.creeps) {
            auto* soldier = s->Get<CornermanManager>();
            ASSERT_TRUE(soldier);
            EXPECT_EQ(soldier->creepType, melee ? CreepType::Melee : CreepType::Ranged);
            EXPECT_EQ(soldier->fightWhom, FightWhom::Blue);
            EXPECT_EQ(soldier->cornerman, Cornerman::Green);
            EXPECT_EQ(soldier->aIManager.Get(), &w);
            EXPECT_EQ(soldier->enemyBase, w.enemyBase);
            EXPECT_EQ(s->parent(), (melee ? w.spawnPointMelee : w.spawnPointRanged).Get());
            EXPECT_TRUE(s->CompareTag(tags::kGreen));
        }
        // The load is emptied even when it does not divide by three: the two stacks left over from
        // 8 are gone too, and the worker goes back to collecting.
        EXPECT_EQ(w.collectedBricks, 0);
        EXPECT_EQ(w.playState, PlayState::GoToCollect);
    }
}

TEST_F(FillBase, SoldiersAreNumberedOneTwoThreeByEachWorkerAndOnlyBlueAndGreenSpawn) {
    // The pours run one after the other in the same world, so blue's three soldiers must still be
    // listed after the other workers' nine seconds.
    for (AIManager* w : {a.blue, a.green, a.yellow, a.purple}) Pour(*w, 9, SpawnPointType::Melee);
    for (AIManager* w : {a.blue, a.green}) {
        ASSERT_EQ(w->creeps.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->creeps[size_t(i)]->Get<CornermanManager>()->ID, i + 1);
    }
    EXPECT_EQ(a.blue->creeps[0]->Get<CornermanManager>()->fightWhom, FightWhom::Green);
    EXPECT_EQ(a.m->blueMeleeCreepText->text, "3");
    for (AIManager* w : {a.yellow, a.purple}) {
        EXPECT_TRUE(w->creeps.empty());
        // No number is used up for a soldier that is not made.
        EXPECT_EQ(w->cornermenID, 0);
    }
    // The numbers go on from there, never reused.
    Pour(*a.green, 3, SpawnPointType::Ranged);
    // Both kinds share one numbering: after melee soldiers 1 to 3, the first ranged one gets 4.
    EXPECT_EQ(a.green->creeps.back()->Get<CornermanManager>()->ID, 4);
}

TEST_F(FillBase, AComputerWorkerFillsByPadContactOnceThePlayersAfterEveryChop) {
    // Only the player's worker clears `fill` (when a chop releases it); a computer worker's later
    // trips end at its home point instead.
    for (AIManager* w : {a.green, a.blue}) {
        SCOPED_TRACE(w->gameObject().name);
        w->SetEnabled(false);
        Collider& pad = *w->spawnPointRanged->Get<Collider>();
        for (size_t visit = 0; visit < 2; ++visit) {
            // A full load on both visits, so a missing second soldier can only come from `fill`
            // and not from an empty back.
            w->collectedBricks = 3;
            w->OnTrigger(pad);
            a.Run(1);
            EXPECT_EQ(w->fill, 1);
            // Blue has 1 soldier after the first visit and 2 after the second; green stays at 1,
            // since its `fill` is still 1 when it touches the pad again.
            const size_t expected = w == a.blue ? visit + 1 : 1;
            EXPECT_EQ(w->creeps.size(), expected) << "visit " << visit;
            if (w == a.blue) w->ChopHP();
        }
    }
}

}  // namespace
}  // namespace bs
