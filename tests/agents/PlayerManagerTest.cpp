// The player worker variant on a small fixture: its creation step and its walk/stand switching,
// which reads its own canMove and chopping flags, and a speed that survives a frame of no time.
#include <gtest/gtest.h>

#include <cmath>

#include "agents/PlayerManager.h"
#include "match/MyGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// Builds one player worker from files written on the spot. The order matters: the controller and
// template must exist before `Instantiate` reads them, and the game manager must be in the world
// before the worker's creation step looks for it. The world owns the objects, so `root` and `pm`
// are plain pointers that last as long as the fixture.
struct PlayerFixture {
    PlayerFixture() {
        // The three bools are only parameters here. With a single state and no transitions, tests
        // can read the flags without a pose change getting in the way.
        w.assets.Write("animators/w.json", R"({"parameters": {"idle": "bool", "walk": "bool", "chop": "bool"},
            "default": "idle", "states": {"idle": {"length": 1, "loop": true}}})");
        // `midMan` is set to Green on purpose, so that the creation test can see it replaced by
        // Player. Gravity is off, so the body moves only when a test moves it.
        w.assets.Write("templates/player.json", R"({"root": {"name": "Player", "id": "root", "children": [
            {"name": "Stand", "id": "s0"}, {"name": "Tower", "id": "t0"}],
          "components": [
            {"type": "PlayerManager", "midMan": "Green", "SimpleTrail": "root",
             "collectibleTowers": ["s0"], "collectibleTowersTransform": ["t0"]},
            {"type": "Rigidbody", "useGravity": false},
            {"type": "SphereCollider", "radius": 0.4},
            {"type": "NavMeshAgent"},
            {"type": "Animator", "controller": "w"},
            {"type": "BladeTrail"}]}})");
        w->CreateObject("match").Add<MyGameManager>();
        root = w->Instantiate("player");
        pm = root->Get<PlayerManager>();
    }
    bool Bool(const char* name) const { return pm->animator->GetBool(name); }

    test::TestWorld w{true};
    SceneObject* root = nullptr;
    PlayerManager* pm = nullptr;
};

TEST(PlayerManager, CreationTakesItsOwnPartsAndMakesItselfThePlayers) {
    PlayerFixture f;
    ASSERT_NE(f.pm, nullptr);
    EXPECT_EQ(f.pm->midMan, MidMan::Player);
    EXPECT_EQ(f.pm->animator.Get(), f.root->Get<Animator>());
    EXPECT_EQ(f.pm->rigid.Get(), f.root->Get<Rigidbody>());
    EXPECT_EQ(f.pm->gameManager.Get(), f.w->FindFirst<MyGameManager>());
    ASSERT_EQ(f.pm->navMeshAgent.Get(), f.root->Get<NavMeshAgent>());
    // The template's agent starts switched on by default; creation must switch it off for the
    // player's worker.
    EXPECT_FALSE(f.pm->navMeshAgent->enabled());
    // Stops the test here if the list is empty, as the next lines index its first entry.
    ASSERT_EQ(f.pm->collectibleTowers_base.size(), 1u);
    EXPECT_EQ(f.pm->collectibleTowers_base[0].Get(), f.root->Find("Stand"));
    EXPECT_EQ(f.pm->collectibleTowersTransform_base[0].Get(), f.root->Find("Tower"));
    EXPECT_EQ(f.pm->numOfSpawnPoints, 1);
}

TEST(PlayerManager, WalksOnlyWhenMovingAndAllowedAndStandsWhenStillAndNotChopping) {
    // Moving with `canMove` gives walk, whether chopping or not. Standing still without chopping
    // gives idle, whatever `canMove` says. The two remaining mixes, moving but not allowed and
    // still but chopping, change nothing, so their expected values are the all-false marker set
    // below.
    const struct {
        bool moving, canMove, chopping;
        // Expected idle, walk, chop; "keep" cases leave the last values.
        bool idle, walk, chop, keep;
    } cases[] = {
        {true, true, false, false, true, false, false},
        {true, true, true, false, true, false, false},
        {true, false, false, false, false, false, true},
        {false, false, false, true, false, false, false},
        {false, true, false, true, false, false, false},
        {false, false, true, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "moving " << c.moving << " canMove " << c.canMove << " chopping " << c.chopping);
        // A new worker for each case, so no flag or speed carries over from the row before.
        PlayerFixture f;
        f.w.Frames(2);  // the body joins the physics world
        // A marker state the "keep" cases must leave alone.
        f.pm->animator->SetBool("idle", false);
        f.pm->animator->SetBool("walk", false);
        f.pm->animator->SetBool("chop", false);
        f.pm->canMove = c.canMove;
        f.pm->chopping = c.chopping;
        f.pm->rigid->SetVelocity(c.moving ? Vec3(2, 0, 0) : Vec3(0));
        // One frame is enough: the flags must follow from this step's movement and the two fields
        // set above.
        f.w.Frames(1);
        EXPECT_EQ(f.Bool("idle"), c.idle);
        EXPECT_EQ(f.Bool("walk"), c.walk);
        EXPECT_EQ(f.Bool("chop"), c.chop);
    }
}

TEST(PlayerManager, VelocityIsDistanceOverFrameTimeAndZeroForAFrameOfNoTime) {
    PlayerFixture f;
    // Physics must not move the body here, so that the only distance covered is the one the test
    // sets.
    f.root->Get<Rigidbody>()->isKinematic = true;
    // Lets the worker record its starting point at the origin, from which the next distance is
    // measured.
    f.w.Frames(1);
    f.root->SetPosition(Vec3(3, 0, 4));
    f.w.Frames(1, 0.05f);
    // From (0, 0, 0) to (3, 0, 4) is 5 units, and 5 / 0.05 gives a speed of 100.
    EXPECT_NEAR(f.pm->velocity, 5 / 0.05f, 1e-2f);
    EXPECT_EQ(f.pm->previousPos, Vec3(3, 0, 4));

    // The frame now takes no game time while the worker still moves 5 units, so a plain division
    // would give infinity.
    f.w->time.timeScale = 0;
    f.root->SetPosition(Vec3(6, 0, 8));
    f.w.Frames(1);
    EXPECT_TRUE(std::isfinite(f.pm->velocity));
    EXPECT_EQ(f.pm->velocity, 0);
    // The position is recorded even in a frame of no time; otherwise the next normal frame would
    // count this move as its own and report too high a speed.
    EXPECT_EQ(f.pm->previousPos, Vec3(6, 0, 8));
}

}  // namespace
}  // namespace bs
