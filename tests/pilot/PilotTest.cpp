// The pilot's choices on a small yard (which tower, which pad, whether the health tower), its
// tap that starts a round, and its walk to a tower on the real levels.
#include <gtest/gtest.h>

#include <cmath>

#include "agents/AIManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "pilot/Pilot.h"
#include "pilot/WalkPlanner.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "tests/match/MatchFixture.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// The blue worker at the origin with two towers of its own (A near, B far) and a green tower
// nearer than either, its two pads to the west, its core; the green worker and core far to the
// north-east; the health tower to the north; a crate east of the worker at the height of tower A.
constexpr const char* kYard = R"({"root": {"name": "yard", "children": [
  {"name": "Manager", "id": "mgr", "components": [{"type": "MyGameManager", "blueAIManager": "blue",
     "greenAIManager": "green", "HPTower": "hp", "gameStarted": 1, "gameState": "Start"}]},
  {"name": "Tower A", "id": "ta", "tag": "myTower", "position": [6, 0, 0], "components": [{"type": "Tower", "ID": 1}]},
  {"name": "Tower B", "id": "tb", "tag": "myTower", "position": [0, 0, -9], "components": [{"type": "Tower", "ID": 2}]},
  {"name": "Green tower", "id": "tg", "tag": "myTower", "position": [0, 0, 2], "components": [{"type": "Tower", "ID": 9}]},
  {"name": "Melee pad", "id": "melee", "tag": "melee", "position": [-4, 0, 0]},
  {"name": "Ranged pad", "id": "ranged", "tag": "ranged", "position": [0, 0, -4]},
  {"name": "Blue core", "id": "bc", "components": [{"type": "Nexus", "life": 60}]},
  {"name": "Green core", "id": "gc", "components": [{"type": "Nexus", "life": 60}]},
  {"name": "Health tower", "id": "hp", "position": [0, 1.3, 10]},
  {"name": "Crate", "tag": "engel", "position": [3, 0, 0]},
  {"name": "Blue", "id": "blue", "components": [
     {"type": "TwinStickMotor", "canMove": true}, {"type": "BladeTrail"},
     {"type": "AIManager", "midMan": "Player", "SimpleTrail": "blue", "myNexus": "bc",
      "collectibleTowersTransform": ["ta", "tb"], "spawnPointMelee": "melee", "spawnPointRanged": "ranged",
      "meleeCreep": "soldier", "rangedCreep": "soldier"}]},
  {"name": "Green", "id": "green", "position": [30, 0, 30], "components": [
     {"type": "BladeTrail"}, {"type": "NavMeshAgent", "enabled": false},
     {"type": "AIManager", "midMan": "Green", "SimpleTrail": "green", "myNexus": "gc"}]}
]}})";

struct Situation {
    const char* name;
    int carried = 0;
    bool attacked = false;
    int meleeCount = 0, rangedCount = 0;
    bool healthTower = false;
    float ownCore = 60;
    Vec3 green{30, 0, 30};
    bool canMove = true;
    PilotGoal goal;
    const char* heading;  // object the pilot heads for
};

// The yard with the pilot added; Look runs the pilot's input step alone, so the game's own steps
// move nothing.
struct Yard {
    Yard() {
        w.assets.Write("templates/soldier.json", R"({"root": {"name": "soldier"}})");
        w.assets.Write("templates/yard.json", kYard);
        yard = w->Instantiate("yard");
        manager = yard->Find("Manager")->Get<MyGameManager>();
        blue = yard->Find("Blue")->Get<AIManager>();
        pilot = &w->AddSystem(std::make_unique<Pilot>(*w, PilotMode::Autoplay));
    }
    void Apply(const Situation& s) {
        blue->collectedBricks = s.carried;
        blue->myNexus->isAttacked = s.attacked;
        blue->myNexus->life = s.ownCore;
        blue->meleeCount = s.meleeCount;
        blue->rangedCount = s.rangedCount;
        blue->stickMotor->canMove = s.canMove;
        manager->HPTowerIsActive = s.healthTower;
        yard->Find("Green")->SetPosition(s.green);
    }
    void Look() { pilot->PollInput(); }

    test::TestWorld w{true};
    SceneObject* yard = nullptr;
    MyGameManager* manager = nullptr;
    AIManager* blue = nullptr;
    Pilot* pilot = nullptr;
};

TEST(PilotYard, HeadsForTheNearestOwnTowerAPadWhenLoadedAndTheHealthTowerWhenItPays) {
    const Vec3 nearHealthTower{0, 0, 11};
    const Situation cases[] = {
        {"empty-handed: its own nearest tower, not the nearer green one", 0, false, 0, 0, false, 60, {30, 0, 30}, true,
         PilotGoal::Tower, "Tower A"},
        {"two stacks are not worth a trip", 2, false, 0, 0, false, 60, {30, 0, 30}, true, PilotGoal::Tower, "Tower A"},
        {"a full load goes home, to the melee pad while melee is not ahead", 6, false, 0, 0, false, 60, {30, 0, 30},
         true, PilotGoal::Pad, "Melee pad"},
        {"more melee than ranged out: the ranged pad", 6, false, 2, 1, false, 60, {30, 0, 30}, true, PilotGoal::Pad,
         "Ranged pad"},
        {"under attack three stacks go home", 3, true, 0, 0, false, 60, {30, 0, 30}, true, PilotGoal::Pad,
         "Melee pad"},
        {"under attack fewer than three do not", 2, true, 0, 0, false, 60, {30, 0, 30}, true, PilotGoal::Tower,
         "Tower A"},
        {"health tower while its core is hurt", 0, false, 0, 0, true, 30, {30, 0, 30}, true, PilotGoal::HealthTower,
         "Health tower"},
        {"health tower with a load: still worth it", 6, false, 0, 0, true, 30, {30, 0, 30}, true,
         PilotGoal::HealthTower, "Health tower"},
        {"both cores full: the health tower heals nobody", 0, false, 0, 0, true, 60, {30, 0, 30}, true,
         PilotGoal::Tower, "Tower A"},
        {"the green worker would get there first", 0, false, 0, 0, true, 30, nearHealthTower, true, PilotGoal::Tower,
         "Tower A"},
        {"chopping or filling: hands off", 6, false, 0, 0, true, 30, {30, 0, 30}, false, PilotGoal::Wait, nullptr},
    };
    for (const Situation& s : cases) {
        SCOPED_TRACE(s.name);
        Yard y;
        y.Apply(s);
        y.Look();
        Pilot* pilot = y.pilot;
        World& w = *y.w;
        EXPECT_EQ(pilot->goal(), s.goal) << PilotGoalName(pilot->goal());
        if (!s.heading) {
            EXPECT_EQ(w.input.joystick, Vec2(0));
            continue;
        }
        EXPECT_EQ(pilot->destination(), y.yard->Find(s.heading)->position());
        // With no camera the stick is in world axes: x east, y north.
        const Vec3 toward = pilot->waypoint() - y.blue->gameObject().position();
        const Vec2 want = glm::normalize(Vec2(toward.x, toward.z));
        EXPECT_NEAR(w.input.joystick.x, want.x, 1e-4f);
        EXPECT_NEAR(w.input.joystick.y, want.y, 1e-4f);
    }
}

TEST(PilotYard, KeepsClearOfCratesOnlyWhenALoadCouldFall) {
    // The crate sits halfway to tower A. Two stacks walk straight at the tower.
    Yard light;
    light.Apply({"light", 2, false, 0, 0, false, 60, {30, 0, 30}, true, PilotGoal::Tower, "Tower A"});
    light.Look();
    EXPECT_EQ(light.pilot->waypoint(), light.yard->Find("Tower A")->position());

    // With six stacks it goes home; the pad is moved behind the crate.
    Yard loaded;
    loaded.yard->Find("Melee pad")->SetPosition(Vec3(8, 0, 0));
    loaded.Apply({"loaded", 6, false, 0, 0, false, 60, {30, 0, 30}, true, PilotGoal::Pad, "Melee pad"});
    loaded.Look();
    const Vec3 wp = loaded.pilot->waypoint();
    EXPECT_NE(wp, loaded.yard->Find("Melee pad")->position());
    // The new line of walk passes the crate no nearer than the clearance.
    const Vec2 a(0, 0), b(wp.x, wp.z), c(3, 0);
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(c - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    // (The clearance holds at the points looked at, a quarter metre apart.)
    EXPECT_GE(glm::length(a + ab * t - c), PilotSettings{}.crateClearance - 0.05f);
}

TEST(PilotStart, TapsToStartTheRoundThenLeavesAnIdleStickAlone) {
    for (PilotMode mode : {PilotMode::Autoplay, PilotMode::Idle}) {
        test::MatchWorld w;
        Pilot& pilot = w->AddSystem(std::make_unique<Pilot>(*w, mode));
        ASSERT_TRUE(w.Load());
        w.Frames(5);
        EXPECT_EQ(w.manager()->gameState, GameState::Start);
        EXPECT_EQ(pilot.taps(), 1);
        EXPECT_EQ(w->input.touchCount, 0) << "the finger is lifted again";
        w.Frames(30);
        EXPECT_EQ(pilot.taps(), 1) << "one tap is enough";
        if (mode == PilotMode::Idle) {
            EXPECT_EQ(w->input.joystick, Vec2(0));
        }
    }
}

// On the game's levels the pilot brings the worker to chopping distance of its nearest tower (a
// worker chops the tower it stands within sqrt(3) of).
TEST(PilotOnTheLevels, WalksToItsNearestTowerWithinAFewSeconds) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        test::TestWorld w;
        w->settings.SetInt(names::kLevelKey, level);
        Pilot& pilot = w->AddSystem(std::make_unique<Pilot>(*w, PilotMode::Autoplay));
        ASSERT_TRUE(w->LoadSceneNow("1"));
        AIManager* blue = w->FindFirst<MyGameManager>()->blueAIManager.Get();
        ASSERT_TRUE(blue);
        float nearest = 1e9f;
        for (int f = 0; f < 60 * 6 && nearest >= std::sqrt(3.0f); ++f) {
            w.Frames(1);
            if (pilot.goal() != PilotGoal::Tower && pilot.goal() != PilotGoal::Wait) continue;
            for (const Ref<>& t : blue->collectibleTowersTransform)
                if (t && t->tag() == tags::kMyTower)
                    nearest = std::min(nearest, glm::length(t->position() - blue->gameObject().position()));
        }
        EXPECT_LT(nearest, std::sqrt(3.0f));
    }
}

}  // namespace
}  // namespace bs

namespace bs {
namespace {

// A row of towers from x = -6 to 6 at z = 5 with one missing at x = 3: the walk from behind the
// row to beyond it goes through the gap, or round the end when the gap is closed, and every
// stretch of it stays clear of every tower.
TEST(WalkPlannerTest, FindsTheGapInARowOfTowersOrGoesRoundTheEnd) {
    for (bool gap : {true, false}) {
        SCOPED_TRACE(gap ? "gap" : "no gap");
        std::vector<WalkPlanner::Keep> towers;
        for (int x = -6; x <= 6; x += 3)
            if (!gap || x != 3) towers.push_back({Vec3(static_cast<float>(x), 0, 5), 2.0f});
        WalkPlanner planner;
        planner.Reset(nullptr);
        const Vec3 from(0, 0, 0), to(0, 0, 12);
        EXPECT_FALSE(planner.Clear(from, to, towers));
        std::vector<Vec3> corners;
        ASSERT_TRUE(planner.Plan(from, to, towers, corners));
        ASSERT_GE(corners.size(), 2u);
        EXPECT_EQ(corners.back(), to);
        Vec3 at = from;
        float length = 0;
        for (Vec3 c : corners) {
            EXPECT_TRUE(planner.Clear(at, c, towers, false)) << c.x << "," << c.z;
            length += glm::length(c - at);
            at = c;
        }
        // Through the gap the walk is a little longer than straight; round the end much longer.
        if (gap) {
            EXPECT_LT(length, 16.0f);
        } else {
            EXPECT_GT(length, 18.0f);
        }
    }
}

// The planner's ground answers are kept by the navmesh they came from and shared by every
// planner on a mesh of the same geometry: a planner on other floors gets its own, even after
// another planner has asked about the very same cells.
TEST(WalkPlannerTest, GroundAnswersAreSharedOnlyOnTheSameMesh) {
    struct Case {
        const char* name;
        Vec3 floorCentre;
    } cases[] = {{"west", Vec3(-6, -0.5f, 0)}, {"east", Vec3(6, -0.5f, 0)}, {"west again", Vec3(-6, -0.5f, 0)}};
    test::TestWorld worlds[3];
    WalkPlanner planners[3];
    NavigationSystem* navs[3];
    for (int i = 0; i < 3; ++i) {
        SceneObject& floor = worlds[i]->CreateObject("floor");
        floor.SetPosition(cases[i].floorCentre);
        auto& box = floor.Add<BoxCollider>();
        box.size = Vec3(10, 1, 10);
        box.walkable = true;
        navs[i] = worlds[i]->System<NavigationSystem>();
        navs[i]->Rebuild();
        ASSERT_TRUE(navs[i]->hasNavMesh());
        planners[i].Reset(navs[i]);
    }
    EXPECT_EQ(navs[0]->meshSource(), navs[2]->meshSource());
    EXPECT_NE(navs[0]->meshSource(), navs[1]->meshSource());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        const bool west = cases[i].floorCentre.x < 0;
        EXPECT_EQ(planners[i].Ground(Vec3(-6, 0, 0)), west);
        EXPECT_EQ(planners[i].Ground(Vec3(6, 0, 0)), !west);
        EXPECT_FALSE(planners[i].Ground(Vec3(0, 0, 20)));
    }
}

}  // namespace
}  // namespace bs
