// The legacy worker: its spawn table for every team and capture case, the death of the soldiers
// it makes, the base filling, a chop step that meets missing bricks and stacks, and the regrowth
// of used-up towers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/AIManager.h"
#include "agents/AIYedek.h"
#include "combat/CornermanManager.h"
#include "match/BrickImage.h"
#include "match/MyGameManager.h"
#include "match/Tower.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// One small match for one case: a creep template with life 3, the four team workers with a melee
// and a ranged point each, and the legacy worker with two points of its own. Tests build a new one
// for each case, because spawning replaces points and advances counters that would otherwise leak
// into the next case.
struct YedekFixture {
    YedekFixture() {
        // fightWhom None marks a creep whose side the spawn left as the template has it.
        w.assets.Write("templates/creep.json",
                       R"({"root": {"name": "creep", "position": [0, 0.5, 0],
                           "components": [{"type": "CornermanManager", "fightWhom": "None", "life": 3}]}})");
        m = &w->CreateObject("match").Add<MyGameManager>();
        m->gameState = GameState::Start;
        // The team word is also the prefix of the point names, so the spawn table can say "yellow
        // melee" and mean the point held by the manager in that slot.
        const struct {
            Ref<AIManager>* slot;
            const char* team;
        } teams[] = {{&m->blueAIManager, "blue"},
                     {&m->greenAIManager, "green"},
                     {&m->yellowAIManager, "yellow"},
                     {&m->purpleAIManager, "purple"}};
        for (const auto& t : teams) {
            SceneObject& o = w->CreateObject(std::string(t.team) + " worker");
            auto& a = o.Add<AIManager>();
            a.spawnPointMelee = Point(std::string(t.team) + " melee");
            a.spawnPointRanged = Point(std::string(t.team) + " ranged");
            *t.slot = a;
        }
        SceneObject& worker = w->CreateObject("legacy");
        y = &worker.Add<AIYedek>();
        y->gameManager = *m;
        y->cornerMan.name = "creep";
        y->spawnPoint = Point("own 1");
        y->spawnPoint2 = Point("own 2");
    }
    // Gives each point its own x, so a creep placed on the wrong point fails the position check.
    // The counter rises before use: the first point lies at x 3, and "own 1", made ninth after the
    // eight team points, at x 27.
    SceneObject& Point(const std::string& name) {
        SceneObject& p = w->CreateObject(name);
        p.SetPosition(Vec3(static_cast<float>(++points_) * 3, 0, 1));
        return p;
    }
    // Every creep made so far, in the order made.
    std::vector<CornermanManager*> Creeps() {
        // The pointers are raw and good only while the creeps live. A test that kills them must
        // hold a Ref beside them.
        std::vector<CornermanManager*> out;
        for (SceneObject* o : w->objects())
            if (auto* c = o->Get<CornermanManager>()) out.push_back(c);
        return out;
    }

    test::TestWorld w{true};
    MyGameManager* m = nullptr;
    AIYedek* y = nullptr;
    int points_ = 0;
};

struct Made {
    const char* at;  // the spawn point it was made under
    FightWhom fightWhom;
    int ID, life;
    bool placed;  // placed on the point (a single-point creep keeps the template's offset)
};

// One row of the table: the team, its number of points and the captures going in; the creeps, the
// names of the worker's two points and the sizes of the two troop lists coming out.
struct SpawnCase {
    const char* name;
    MidMan team;
    int spawnPoints;
    // PY PB PG YP YG YB
    bool flags[6];
    std::vector<Made> made;
    const char* spawnPointAfter;
    const char* spawnPoint2After;
    size_t purpleToYellow, yellowToPurple;
};

TEST(AIYedek, SpawnTableForEveryTeamAndCaptureCase) {
    using F = FightWhom;
    // A short flags list leaves the rest false, so {true} sets PY alone. In "purple took yellow"
    // the first creep has life 4, the template's 3 and a bonus of 1, while the second keeps 3, and
    // the worker's first point has become "yellow melee". Rows with no creeps also expect both
    // points unchanged and both troop lists empty. The yellow one-point creep joins
    // yellowToPurpleTroops although its fightWhom stays None.
    const SpawnCase cases[] = {
        {"green", MidMan::Green, 1, {}, {{"own 1", F::Blue, 1, 3, false}}, "own 1", "own 2", 0, 0},
        {"green, captures ignored", MidMan::Green, 3, {true, true, true, true, true, true},
         {{"own 1", F::Blue, 1, 3, false}}, "own 1", "own 2", 0, 0},
        {"purple, one point", MidMan::Purple, 1, {true}, {{"own 1", F::Yellow, 1, 3, false}}, "own 1", "own 2", 1, 0},
        {"purple took yellow", MidMan::Purple, 2, {true, false, false},
         {{"own 2", F::Blue, 1, 4, true}, {"yellow melee", F::Green, 1, 3, true}}, "yellow melee", "own 2", 0, 0},
        {"purple took yellow and blue", MidMan::Purple, 2, {true, true, false},
         {{"blue ranged", F::Green, 1, 4, true}, {"yellow melee", F::Green, 1, 3, true}}, "yellow melee",
         "blue ranged", 0, 0},
        {"purple took blue", MidMan::Purple, 2, {false, true, false},
         {{"blue melee", F::Green, 1, 3, true}, {"own 2", F::Yellow, 1, 3, true}}, "blue melee", "own 2", 1, 0},
        {"purple, two points, nothing taken", MidMan::Purple, 2, {}, {}, "own 1", "own 2", 0, 0},
        {"purple took green too", MidMan::Purple, 2, {true, false, true}, {}, "own 1", "own 2", 0, 0},
        {"yellow, one point", MidMan::Yellow, 1, {false, false, false, true},
         {{"own 1", F::None, 1, 3, false}}, "own 1", "own 2", 0, 1},
        {"yellow took purple", MidMan::Yellow, 2, {false, false, false, true, false, false},
         {{"purple ranged", F::Blue, 1, 3, true}, {"own 1", F::Green, 1, 3, true}}, "own 1", "purple ranged", 0, 0},
        {"yellow took purple and green", MidMan::Yellow, 2, {false, false, false, true, true, false},
         {{"purple ranged", F::Blue, 1, 3, true}, {"green melee", F::Blue, 1, 3, true}}, "green melee",
         "purple ranged", 0, 0},
        {"yellow took green", MidMan::Yellow, 2, {false, false, false, false, true, false},
         {{"green melee", F::Blue, 1, 3, true}, {"own 2", F::Purple, 1, 3, true}}, "green melee", "own 2", 0, 1},
        {"yellow took blue", MidMan::Yellow, 2, {false, false, false, true, false, true}, {}, "own 1", "own 2", 0, 0},
        {"player", MidMan::Player, 1, {}, {}, "own 1", "own 2", 0, 0},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        YedekFixture f;
        f.y->midMan = c.team;
        f.y->numOfSpawnPoints = c.spawnPoints;
        // The order here must match the PY PB PG YP YG YB columns of SpawnCase. A swapped pair
        // would set the wrong capture without any compile error.
        bool* flags[] = {&f.m->purpleCapturedYellowBase, &f.m->purpleCapturedBlueBase, &f.m->purpleCapturedGreenBase,
                         &f.m->yellowCapturedPurple,     &f.m->yellowCapturedGreen,    &f.m->yellowCapturedBlue};
        for (int i = 0; i < 6; ++i) *flags[i] = c.flags[i];
        f.y->SpawnRound();
        auto creeps = f.Creeps();
        // Must stop the test on a mismatch: the loop below indexes c.made by creep, and a surplus
        // creep would read past its end.
        ASSERT_EQ(creeps.size(), c.made.size());
        for (size_t i = 0; i < creeps.size(); ++i) {
            const Made& e = c.made[i];
            SceneObject& o = creeps[i]->gameObject();
            ASSERT_TRUE(o.parent());
            EXPECT_EQ(o.parent()->name, e.at) << i;
            EXPECT_EQ(creeps[i]->fightWhom, e.fightWhom) << i;
            EXPECT_EQ(creeps[i]->ID, e.ID) << i;
            EXPECT_EQ(creeps[i]->life, e.life) << i;
            // A placed creep sits exactly on its parent point. An unplaced one keeps the
            // template's half unit of height: under "own 1" at (27, 0, 1) it is expected at (27,
            // 0.5, 1).
            const Vec3 expected = o.parent()->position() + (e.placed ? Vec3(0) : Vec3(0, 0.5f, 0));
            EXPECT_EQ(o.position(), expected) << i;
        }
        EXPECT_EQ(f.y->spawnPoint->name, c.spawnPointAfter);
        EXPECT_EQ(f.y->spawnPoint2->name, c.spawnPoint2After);
        EXPECT_EQ(f.m->purpleToYellowTroops.size(), c.purpleToYellow);
        EXPECT_EQ(f.m->yellowToPurpleTroops.size(), c.yellowToPurple);
    }
}

TEST(AIYedek, ReplacedSpawnPointsStayAndCountersGoOnAcrossRounds) {
    YedekFixture f;
    f.y->midMan = MidMan::Purple;
    f.y->numOfSpawnPoints = 2;
    f.m->purpleCapturedYellowBase = true;
    // Each round makes two creeps, so four rounds make eight: even indices come from the worker's
    // second point and carry the bonus, odd ones come from the captured yellow point.
    for (int i = 0; i < 4; ++i) f.y->SpawnRound();
    auto creeps = f.Creeps();
    ASSERT_EQ(creeps.size(), 8u);
    // The bonus follows the second counter up to 3.
    EXPECT_EQ(creeps[0]->life, 4);
    EXPECT_EQ(creeps[2]->life, 5);
    // Index 6 is the bonus creep of round four. Its life is 3 + 3 = 6 and not 7, since the bonus
    // has stopped at 3, while its ID of 4 shows that the counter itself goes on.
    EXPECT_EQ(creeps[6]->life, 6);
    EXPECT_EQ(creeps[6]->ID, 4);
    // The first round put this point in place of "own 1"; the fourth still uses it.
    EXPECT_EQ(creeps[7]->gameObject().parent()->name, "yellow melee");
    EXPECT_EQ(f.y->cornermenID, 4);
    EXPECT_EQ(f.y->cornermen2ID, 4);
}

// The legacy worker hands its soldiers no worker, base or kind. They must still die of their
// blows and go, or, as the weakest target on the field, they would hold every enemy for good.
TEST(AIYedek, ItsSoldiersDieOfTheirBlowsAndAreDestroyedThoughNoWorkerOwnsThem) {
    // The two rows cover a soldier with the template's life and one with the bonus, so the number
    // of blows must follow each soldier's own life.
    const struct {
        const char* name;
        MidMan team;
        int spawnPoints;
        bool purpleTookYellow;
        std::vector<int> lives;  // of the soldiers made, in the order made
    } cases[] = {
        {"green, one point", MidMan::Green, 1, false, {3}},
        {"purple took yellow: a stronger one beside a plain one", MidMan::Purple, 2, true, {4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YedekFixture f;
        f.y->midMan = c.team;
        f.y->numOfSpawnPoints = c.spawnPoints;
        f.m->purpleCapturedYellowBase = c.purpleTookYellow;
        f.y->SpawnRound();
        const auto made = f.Creeps();
        ASSERT_EQ(made.size(), c.lives.size());
        // These handles become empty when their objects are destroyed, which is how the test sees
        // a death. The raw pointers in made cannot tell.
        std::vector<Ref<>> alive;
        for (CornermanManager* s : made) {
            // The premise of the test: if a worker were set here, the death would no longer be
            // that of an unowned soldier.
            EXPECT_FALSE(s->aIManager);
            alive.emplace_back(s->gameObject());
        }
        // The striker only deals the blows; its own steps stay out of it.
        auto& striker = f.w->CreateObject("striker").Add<CornermanManager>();
        striker.SetEnabled(false);
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            CornermanManager& s = *made[i];
            ASSERT_EQ(s.life, c.lives[i]);
            striker.target = alive[i];
            // Starts at 1 to stop one blow short: a soldier with life 4 takes three blows here and
            // must outlast the next frame.
            for (int blow = 1; blow < c.lives[i]; ++blow) striker.Hit();
            f.w.Frames(1);
            ASSERT_TRUE(alive[i]) << "one blow short";
            EXPECT_FALSE(s.dead());
            // The last blow marks the soldier dead and clears the striker's target at once, but
            // the object goes only with the following frame. After that frame s dangles and must
            // not be read.
            striker.Hit();
            EXPECT_TRUE(s.dead());
            EXPECT_FALSE(striker.target) << "the killer looks for another target";
            f.w.Frames(1);
            EXPECT_FALSE(alive[i]);
            // Starts after i because the earlier soldiers are already gone by this point.
            for (size_t j = i + 1; j < made.size(); ++j) EXPECT_TRUE(alive[j]) << "only the struck one goes";
        }
    }
}

// A worker with `stacks` carried stacks of two shown bricks each.
void Carry(YedekFixture& f, int stacks) {
    // All 27 stacks are made whatever the load, and the ones past it are hidden together with
    // their bricks. The list length is therefore no measure of what is carried.
    for (int s = 0; s < 27; ++s) {
        SceneObject& stack = f.w->CreateObject("stack", &f.y->gameObject());
        for (int b = 0; b < 2; ++b) f.w->CreateObject("brick", &stack).SetActive(s < stacks);
        stack.SetActive(s < stacks);
        f.y->collectedBricksBehind.emplace_back(stack);
    }
    // Counts stacks, not bricks: Carry(f, 8) sets 8 while 16 bricks are shown.
    f.y->collectedBricks = stacks;
}

TEST(AIYedek, FillPoursEveryStackThenMakesOneRoundPerThreeAndCollectsAgain) {
    // A green worker makes one creep a round, so the creeps count the rounds: 8 stacks give 8 / 3
    // = 2 and 2 stacks give none. The remainder is not kept, as collectedBricks ends at 0 in each
    // case.
    const struct {
        int stacks, creeps;
    } cases[] = {{8, 2}, {2, 0}, {3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stacks);
        YedekFixture f;
        f.y->midMan = MidMan::Green;
        Carry(f, c.stacks);
        f.y->playState = PlayState::FillBase;
        // The wait allows six frames for each brick and ten to spare: 8 stacks of 2 bricks get 106
        // frames.
        f.y->StartSequence("FillBase");
        // A tenth of a second for each shown brick.
        f.w.Frames(static_cast<int>(c.stacks * 2 * 6 + 10));
        for (auto& stack : f.y->collectedBricksBehind) {
            EXPECT_FALSE(stack->activeSelf());
            for (SceneObject* b : stack->children()) EXPECT_FALSE(b->activeSelf());
        }
        EXPECT_EQ(static_cast<int>(f.Creeps().size()), c.creeps);
        EXPECT_EQ(f.y->collectedBricks, 0);
        // Together these checks show the worker ready for a new trip: it is collecting again and
        // no longer counts as arrived.
        EXPECT_EQ(f.y->playState, PlayState::GoToCollect);
        EXPECT_EQ(f.y->shuffleTowers, 0);
        EXPECT_FALSE(f.y->arrived);
    }
}

// A tower with `bricks` bricks standing, at the end of both tower lists.
Tower& AddTower(YedekFixture& f, int id, int bricks) {
    // Each tower is two objects with one ID: the stand goes to collectibleTowers and the tower
    // with the bricks to collectibleTowersTransform. Both are appended together, so one index
    // names the same tower in both lists.
    SceneObject& stand = f.w->CreateObject("stand");
    stand.Add<Tower>().ID = id;
    SceneObject& o = f.w->CreateObject("tower " + std::to_string(id));
    Tower& t = o.Add<Tower>();
    t.ID = id;
    for (int b = 0; b < bricks; ++b) t.bricks.emplace_back(f.w->CreateObject("brick", &o));
    f.y->collectibleTowers.emplace_back(stand);
    f.y->collectibleTowersTransform.emplace_back(o);
    return t;
}

TEST(AIYedek, ChopStepsSkipMissingBricksAndStacksAndAUsedUpTowerLeavesTheLists) {
    YedekFixture f;
    f.y->midMan = MidMan::Green;
    // Tower 1 gets 7 bricks, which three blows cannot share evenly, so the steps have to cope with
    // running short.
    for (int id = 1; id <= 5; ++id) AddTower(f, id, id == 1 ? 7 : 15);
    f.y->selectedTower = 0;
    f.y->playState = PlayState::Collect;
    // No icons and only two stacks: every missing piece is skipped.
    Carry(f, 0);
    // With two stack objects left, the third blow has none to show, yet it still counts:
    // collectedBricks is expected to reach 3.
    f.y->collectedBricksBehind.resize(2);
    // Fetched before the blows, because index 0 names another tower once this one has left the
    // lists. The pointer stays good, as a used-up tower is switched off and not destroyed.
    Tower* t = f.y->collectibleTowersTransform[0]->Get<Tower>();
    for (int blow = 0; blow < 3; ++blow) {
        // One blow is this pair of calls in this order, and the frames after it let the sequences
        // it started run on before the next blow.
        f.y->ChopTower();
        f.y->DisableTowerBricks();
        f.w.Frames(40);
    }
    EXPECT_EQ(t->life, 0);
    EXPECT_TRUE(t->bricks.empty());
    EXPECT_EQ(f.y->collectedBricks, 3);
    EXPECT_FALSE(t->gameObject().activeSelf());
    ASSERT_EQ(f.y->collectibleTowersTransform.size(), 4u);
    // The tower with ID 2 has moved up to index 0, so an index kept from before the removal would
    // now mean a different tower.
    EXPECT_EQ(f.y->collectibleTowersTransform[0]->Get<Tower>()->ID, 2);
    EXPECT_EQ(f.y->collectibleTowers.size(), 4u);
    // Four remain: it goes home or to a new tower, with a fresh walk.
    EXPECT_TRUE(f.y->playState == PlayState::BackToBase || f.y->playState == PlayState::GoToCollect);
    EXPECT_EQ(f.y->calculateDelay, 0);
    // A chop on a spent tower takes nothing.
    f.y->selectedTower = 9;
    // Index 9 lies past the four entries left, so both steps must cope with an index that names no
    // tower.
    f.y->ChopTower();
    f.y->DisableTowerBricks();
    f.w.Frames(10);
}

TEST(AIYedek, ThirdStackLightsTheIconTextUnlessOneIsShown) {
    YedekFixture f;
    f.y->midMan = MidMan::Green;
    AddTower(f, 1, 15);
    Carry(f, 0);
    SceneObject& icon = f.w->CreateObject("icon");
    SceneObject& label = f.w->CreateObject("text", &icon);
    // Hidden at the start, so that finding it shown later proves the step lit it.
    label.SetActive(false);
    icon.Add<BrickImage>().text = label;
    f.y->bricks.emplace_back(icon);
    // Two stacks are already counted, so a single step is enough to reach the third.
    f.y->collectedBricks = 2;  // this step carries the third
    f.y->DisableTowerBricks();
    f.w.Frames(20);
    EXPECT_TRUE(label.activeSelf());
    EXPECT_EQ(f.y->textNum, 1);
    EXPECT_EQ(f.y->text.Get(), &label);
    // Undoes the lighting: the label is hidden and the count of shown texts goes back to 0.
    f.y->CanvasGrp();
    EXPECT_FALSE(label.activeSelf());
    EXPECT_EQ(f.y->textNum, 0);
}

TEST(AIYedek, RegrowthRestoresEveryArchivedTowerWithItsBricks) {
    YedekFixture f;
    f.y->midMan = MidMan::Green;
    for (int id = 1; id <= 3; ++id) AddTower(f, id, 0);
    // The creation step copies the lists; here they are taken by hand.
    f.y->collectibleTowers_base = f.y->collectibleTowers;
    // The base lists must be taken before the erasing below, as they are what still holds the
    // tower once it has left the working lists.
    f.y->collectibleTowersTransform_base = f.y->collectibleTowersTransform;
    Tower* gone = f.y->collectibleTowersTransform[1]->Get<Tower>();
    // The tower starts with no standing bricks, and its bricks_base holds three hidden ones.
    // Regrowth has to fill bricks from there and show each of them.
    for (int b = 0; b < 3; ++b) {
        SceneObject& brick = f.w->CreateObject("brick", &gone->gameObject());
        brick.SetActive(false);
        gone->bricks_base.emplace_back(brick);
    }
    gone->life = 0;
    gone->gameObject().SetActive(false);
    // Both lists lose the same index, or stands and towers would no longer match.
    f.y->collectibleTowers.erase(f.y->collectibleTowers.begin() + 1);
    f.y->collectibleTowersTransform.erase(f.y->collectibleTowersTransform.begin() + 1);
    // The archive holds tower IDs, not list indices: 2 means the tower that stood at index 1.
    f.y->selectedTowerArchive = {2};
    f.y->StartSequence("ReGrowTowers");
    f.w.Frames(70);
    EXPECT_TRUE(f.y->selectedTowerArchive.empty());
    ASSERT_EQ(f.y->collectibleTowersTransform.size(), 3u);
    // A regrown tower returns at the end and not in its old place, so the order of IDs is now 1,
    // 3, 2.
    EXPECT_EQ(f.y->collectibleTowersTransform.back()->Get<Tower>(), gone);
    EXPECT_EQ(f.y->collectibleTowers.size(), 3u);
    EXPECT_TRUE(gone->gameObject().activeSelf());
    // Life comes back from 0 to the full 3, so the tower can be chopped again.
    EXPECT_EQ(gone->life, 3);
    ASSERT_EQ(gone->bricks.size(), 3u);
    for (auto& b : gone->bricks) EXPECT_TRUE(b->activeSelf());
}

}  // namespace
}  // namespace bs
