// Whom a soldier picks, when it counts as engaged, and who strikes first.
#include <gtest/gtest.h>

#include <vector>

#include "match/GameNames.h"
#include "tests/combat/Battlefield.h"

namespace bs::test {
namespace {

// Checks how soldiers pick a target, when they count as engaged, who strikes first, and what they
// do once no enemy is left or the round is over. A test builds a Battlefield, spawns blue and
// green soldiers, adjusts their public fields, and then either calls a search directly or advances
// frames and reads back the target, the flags and the animator. Fields are set before the frames
// run, because the decisions are made during a frame. Rules with several outcomes are tables, and
// a new Battlefield for each row keeps soldiers from carrying over.
struct Enemy {
    CreepType type;
    int life;
    float z;  // distance from the chooser along z
};

struct ChoiceCase {
    const char* name;
    std::vector<Enemy> enemies;  // made in this order (the tag search's order)
    int expected;                // index into enemies
};

// Kind outranks life, and life outranks distance. In the second row the melee soldier with 2 hit
// points at 15 beats the one with 3 at 1, and the ranged one with 1 hit point is passed over. The
// equal pair lists the farther soldier first, so a choice by distance would give index 1 instead
// of 0.
const ChoiceCase kChoices[] = {
    {"a far melee soldier before a near ranged one", {{CreepType::Ranged, 3, 1}, {CreepType::Melee, 3, 15}}, 1},
    {"fewest hit points among melee, whatever the distance",
     {{CreepType::Melee, 3, 1}, {CreepType::Melee, 2, 15}, {CreepType::Ranged, 1, 2}},
     1},
    {"only ranged left: the weakest ranged", {{CreepType::Ranged, 3, 1}, {CreepType::Ranged, 1, 9}}, 1},
    {"equals keep the search order", {{CreepType::Melee, 3, 12}, {CreepType::Melee, 3, 1}}, 0},
    // Killed earlier in the frame, not destroyed yet: no longer an enemy.
    {"a soldier at 0 hit points is left out", {{CreepType::Melee, 0, 1}, {CreepType::Ranged, 3, 5}}, 1},
};

TEST(Targeting, ChoosesByKindThenLifeThenSearchOrderBothSharedAndNaive) {
    // Both ways of searching go through the same table, so they must agree on each choice; the
    // trace text tells which of them failed.
    for (bool shared : {true, false}) {
        for (const ChoiceCase& c : kChoices) {
            SCOPED_TRACE(std::string(c.name) + (shared ? " (shared)" : " (naive)"));
            Battlefield f;
            f.roster().shared = shared;
            std::vector<CornermanManager*> made;
            for (const Enemy& e : c.enemies) {
                // Spawned in table order, because expected indexes made and the row of equals
                // depends on the search order.
                CornermanManager& s = f.Spawn(f.green, e.type, Vec3(0, 0, e.z));
                s.life = e.life;
                Battlefield::Hold(s);
                made.push_back(&s);
            }
            CornermanManager& chooser = f.Spawn(f.blue, CreepType::Melee, Vec3(0));
            Battlefield::Ready(chooser);
            f.Frames(1);
            EXPECT_EQ(chooser.target.Get(), &made[c.expected]->gameObject());
        }
    }
}

// Calls the search without running a frame. The dead soldier stands at 1, nearer than the living
// at 3 and 9, so it would be the answer if life were not checked. The list keeps spawn order, far
// before near, and is not sorted by distance.
TEST(Targeting, NaiveSearchListsTheLivingAndReturnsTheNearest) {
    Battlefield f;
    CornermanManager& far = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 9));
    CornermanManager& dead = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 1));
    CornermanManager& near = f.Spawn(f.green, CreepType::Ranged, Vec3(0, 0, 3));
    dead.life = 0;
    CornermanManager& me = f.Spawn(f.blue, CreepType::Melee, Vec3(0));
    EXPECT_EQ(me.FindClosestEnemy(tags::kGreen), &near.gameObject());
    ASSERT_EQ(me.enemies.size(), 2u);
    EXPECT_EQ(me.enemies[0].Get(), &far.gameObject());
    EXPECT_EQ(me.enemies[1].Get(), &near.gameObject());
    EXPECT_EQ(me.closest.Get(), &near.gameObject());
}

// The asker is at distance 0 and other at 1, both nearer than near at 2, so either would win the
// closest search if its filter were missing. Measured from the core at z = -20, near is 22 away
// and far is 29.
TEST(Targeting, FriendLookUpsKeepTheirOwnSideAndLeaveTheAskerOut) {
    Battlefield f;
    CornermanManager& me = f.Spawn(f.blue, CreepType::Melee, Vec3(0));
    CornermanManager& near = f.Spawn(f.blue, CreepType::Ranged, Vec3(0, 0, 2));
    CornermanManager& far = f.Spawn(f.blue, CreepType::Melee, Vec3(0, 0, 9));
    CornermanManager& other = f.Spawn(f.blue, CreepType::Melee, Vec3(0, 0, 1));
    other.fightWhom = FightWhom::Yellow;  // fights someone else: not a friend here
    for (CornermanManager* s : {&me, &near, &far, &other}) Battlefield::Hold(*s);

    EXPECT_EQ(me.FindClosestFriend(tags::kBlue, FightWhom::Green), &near.gameObject());
    EXPECT_EQ(me.friends.size(), 2u) << "the asker and the other side's soldier are left out";
    Ref<> base(f.blue.core->gameObject());  // at z = -20: the farthest friend is the one at z = 9
    EXPECT_EQ(me.FindFirend(tags::kBlue, FightWhom::Green, base), &far.gameObject());
    // No soldier qualifies: the last answer stays.
    EXPECT_EQ(me.FindFirend(tags::kBlue, FightWhom::Purple, base), &far.gameObject());
    // The failed search still emptied the list, although it returned its earlier answer.
    // FindClosestFriend gives null in the same situation, so callers cannot treat the two results
    // alike.
    EXPECT_TRUE(me.friends.empty());
    EXPECT_EQ(me.FindClosestFriend(tags::kBlue, FightWhom::Purple), nullptr);
}

struct RangeCase {
    CreepType type;
    Vec3 offset;  // of the target from the soldier
    bool engaged;
};

// Squared distances of exactly 2.5 and 12 (representable, summed over all three axes) are not
// yet within reach.
const RangeCase kRanges[] = {
    {CreepType::Melee, Vec3(1.5f, 0, 0.5f), false},   // 2.5
    {CreepType::Melee, Vec3(1.5f, 0, 0.49f), true},   // 2.4901
    {CreepType::Ranged, Vec3(2, 2, 2), false},        // 12
    {CreepType::Ranged, Vec3(2, 2, 1.99f), true},     // 11.9601
};

// goToTarget must be the opposite of attackRange, so a soldier exactly on the limit keeps walking.
// The foe is melee in each row; only the type of the soldier under test selects the limit.
TEST(Targeting, EngagementThresholdsAreStrict) {
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(testing::Message() << EnumName(c.type) << " at " << c.offset.x << "," << c.offset.y << ","
                                        << c.offset.z);
        Battlefield f;
        CornermanManager& foe = f.Spawn(f.green, CreepType::Melee, c.offset);
        Battlefield::Hold(foe);
        CornermanManager& me = f.Spawn(f.blue, c.type, Vec3(0));
        Battlefield::Ready(me);
        f.Frames(1);
        EXPECT_EQ(me.attackRange, c.engaged);
        EXPECT_EQ(me.goToTarget, !c.engaged);
        EXPECT_EQ(me.animator->GetBool(anim::kInRange), c.engaged);
    }
}

// The draws are passed to Ready, so the outcome does not hang on chance. At 5 against 5 neither is
// higher and nobody strikes; -1 against 3 shows that a negative draw is compared like the others.
TEST(Targeting, HigherTurnDrawStrikesFirstAndEqualDrawsBothWait) {
    struct Case {
        float blueTurn, greenTurn;
        bool blueStrikes, greenStrikes;
    };
    for (const Case& c : {Case{5, 5, false, false}, Case{6, 5, true, false}, Case{-1, 3, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.blueTurn << " vs " << c.greenTurn);
        Battlefield f;
        CornermanManager& b = f.Spawn(f.blue, CreepType::Melee, Vec3(0));
        CornermanManager& g = f.Spawn(f.green, CreepType::Melee, Vec3(0, 0, 1));
        Battlefield::Ready(b, c.blueTurn);
        Battlefield::Ready(g, c.greenTurn);
        f.Frames(10);  // before the first blow lands
        for (auto [s, strikes] : {std::pair{&b, c.blueStrikes}, std::pair{&g, c.greenStrikes}}) {
            EXPECT_TRUE(s->attackRange);
            EXPECT_EQ(s->canAttack, strikes);
            // The two animator flags exclude each other here: the striker has kAttack on and
            // kInRange off, the one who waits has the reverse.
            EXPECT_EQ(s->animator->GetBool(anim::kInRange), !strikes);
            EXPECT_EQ(s->animator->GetBool(anim::kAttack), strikes);
        }
    }
}

TEST(Targeting, WithNoEnemyLeftSoldiersStandAtTheirBasePointFacingTheCore) {
    Battlefield f;
    for (CreepType type : {CreepType::Melee, CreepType::Ranged}) {
        CornermanManager& s = f.Spawn(f.blue, type, Vec3(type == CreepType::Melee ? -2 : 2, 0, -17));
        Battlefield::Ready(s, 0, Vec3(0), Vec3(0.5f, 0, -0.5f));
    }
    // Twelve seconds at 60 frames each, enough for the walk from z = -17 to the green gate.
    f.Frames(60 * 12);
    const Vec3 gate = f.green.gate->position();
    for (Ref<>& o : f.blue.worker->creeps) {
        CornermanManager& s = *o->Get<CornermanManager>();
        SCOPED_TRACE(EnumName(s.creepType));
        // The movement reset draws the base offsets again, so each soldier's own point counts.
        const Vec3 point(gate.x + s.xOffSetForBase, 0, gate.z + s.zOffSetForBase);
        const Vec3 d = o->position() - point;
        // The bounds are the squared reaches from kRanges, 2.5 for melee and 12 for ranged,
        // measured here on the ground plane with height left out.
        EXPECT_LT(d.x * d.x + d.z * d.z, s.creepType == CreepType::Melee ? 2.5f : 12.0f);
        EXPECT_FALSE(s.goToBase);
        EXPECT_TRUE(s.animator->GetBool(anim::kAttack));
        const Vec3 facing = o->forward();
        const Vec3 toCore = glm::normalize(f.green.lookAt->position() - o->position());
        // A dot product above 0.999 allows roughly 2.6 degrees between the two directions.
        EXPECT_GT(glm::dot(facing, toCore), 0.999f);
    }
}

TEST(Targeting, TheEndOfTheRoundPlaysEachSidesPose) {
    struct Case {
        GameState state;
        const char* bluePose;
        const char* greenPose;
    };
    for (const Case& c : {Case{GameState::Win, "victory", "defeat"}, Case{GameState::Lose, "defeat", "victory"}}) {
        SCOPED_TRACE(EnumName(c.state));
        Battlefield f;
        // Far apart, so that both are still marching when the round ends.
        CornermanManager& b = f.Spawn(f.blue, CreepType::Melee, Vec3(0, 0.4f, -15));
        // Both start at height 0.4, so the height check below can tell a soldier put on the ground
        // from one left alone.
        CornermanManager& g = f.Spawn(f.green, CreepType::Ranged, Vec3(0, 0.4f, 15));
        f.Frames(60);
        // The outcome is told from the blue side: Win gives blue the victory pose and green the
        // defeat pose.
        f.manager->gameState = c.state;
        f.Frames(3);
        EXPECT_EQ(b.animator->currentState(), c.bluePose);
        EXPECT_EQ(g.animator->currentState(), c.greenPose);
        for (CornermanManager* s : {&b, &g}) {
            EXPECT_EQ(s->setWin, 1);
            // A loss holds every soldier on the ground; a win leaves it where it stood.
            EXPECT_EQ(s->gameObject().localPosition().y == 0.0f, c.state == GameState::Lose);
        }
    }
}

}  // namespace
}  // namespace bs::test
