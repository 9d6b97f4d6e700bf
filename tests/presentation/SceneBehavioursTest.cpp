// The small scene behaviours: follow offset, upright panel, spinning diamond, self-destruction
// and the brick fall.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/BricksFall.h"
#include "presentation/CanvasRotationFixer.h"
#include "presentation/FollowTarget.h"
#include "presentation/RotateDiamond.h"
#include "presentation/SelfDestruct.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

constexpr float kTight = 1e-4f;

using test::Yaw;

TEST(FollowTarget, KeepsTheHorizontalOffsetFromCreationAndItsOwnHeight) {
    test::TestWorld w{true};
    w.assets.Write("templates/pair.json", R"({"root": {"name": "pair", "children": [
        {"name": "target", "id": "t", "position": [1, 0, 1]},
        {"name": "follower", "position": [3, 7, -2], "components": [{"type": "FollowTarget", "target": "t",
                                                                      "xoffset": 99}]}]}})");
    SceneObject* pair = w->Instantiate("pair");
    ASSERT_TRUE(pair);
    SceneObject* target = pair->Find("target");
    SceneObject* follower = pair->Find("follower");
    auto* f = follower->Get<FollowTarget>();
    EXPECT_TRUE(f->follow);
    // The 99 in the template is overwritten: the offset is taken from the two starting positions,
    // 3 - 1 = 2 on x and -2 - 1 = -3 on z.
    EXPECT_FLOAT_EQ(f->xoffset, 2);
    EXPECT_FLOAT_EQ(f->zoffset, -3);

    for (Vec3 to : {Vec3(5, 4, 6), Vec3(-2, -9, 0)}) {
        target->SetPosition(to);
        w.Frames(1);
        // The target's heights of 4 and -9 leave no mark; the follower keeps the 7 it was created
        // with.
        test::ExpectNear(follower->position(), Vec3(to.x + 2, 7, to.z - 3), kTight);
    }
    f->follow = false;
    target->SetPosition(Vec3(40, 0, 40));
    w.Frames(1);
    // With following off it stays where the last target (-2, -9, 0) put it: -2 + 2 = 0 and 0 - 3 =
    // -3.
    test::ExpectNear(follower->position(), Vec3(0, 7, -3), kTight);
    f->follow = true;
    w.Frames(1);
    // Switching back on reuses the first offset, 40 + 2 and 40 - 3. Taking a new one from the gap
    // at that moment would leave the follower at (0, 7, -3).
    test::ExpectNear(follower->position(), Vec3(42, 7, 37), kTight);
}

TEST(CanvasRotationFixer, UndoesTheParentsTurnAndSitsOnItsTargetWhenItHasOne) {
    test::TestWorld w{true};
    SceneObject& parent = w->CreateObject("parent");
    parent.SetRotation(QuatFromEuler(Vec3(0, 45, 30)));
    SceneObject& panel = w->CreateObject("panel", &parent);
    panel.SetLocalPosition(Vec3(1, 2, 3));
    auto& fixer = panel.Add<CanvasRotationFixer>();
    const Vec3 start = panel.position();

    w.Frames(1);
    test::ExpectNear(panel.position(), start, kTight);
    // A quaternion and its negative are the same rotation, so the absolute dot product with the
    // identity is near 1 exactly when the panel is upright in world space.
    EXPECT_NEAR(std::abs(glm::dot(panel.rotation(), Quat(1, 0, 0, 0))), 1, kTight);

    SceneObject& target = w->CreateObject("target");
    target.SetPosition(Vec3(-4, 5, 6));
    fixer.target = target;
    // Turning the parent again would swing the child panel around it, so this shows that both
    // position and rotation are set anew in the frame step.
    parent.Rotate(Vec3(10, 0, 0));
    w.Frames(1);
    test::ExpectNear(panel.position(), Vec3(-4, 5, 6), kTight);
    EXPECT_NEAR(std::abs(glm::dot(panel.rotation(), Quat(1, 0, 0, 0))), 1, kTight);
}

TEST(RotateDiamond, TurnsTwentyDegreesPerSecondOfGameTime) {
    test::TestWorld w{true};
    SceneObject& d = w->CreateObject("diamond");
    d.Add<RotateDiamond>();
    w.Frames(1);  // its first frame step already turns it by one frame
    const float start = Yaw(d);
    w.Frames(60);
    EXPECT_NEAR(Yaw(d) - start, 20, 0.01f);
    // Frames still run at time scale 0 but game time stands still, so the angle must stay at the
    // 20 degrees already reached.
    w->time.timeScale = 0;
    w.Frames(60);
    EXPECT_NEAR(Yaw(d) - start, 20, 0.01f);
}

TEST(SelfDestruct, RemovesItsObjectAfterTheDelayAndKeepsItWithZero) {
    struct Case {
        float delay;
        // The delay divided by the step: 4 / 0.25 = 16 and 0.5 / 0.25 = 2. The object outlives
        // that many frames and goes in the next one.
        int framesAlive;  // of 0.25 s
    };
    const Case cases[] = {{4, 16}, {0.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        test::TestWorld w{true};
        SceneObject& o = w->CreateObject("doomed");
        w->CreateObject("child", &o);
        o.Add<SelfDestruct>().selfdestruct_in = c.delay;
        // Handles turn false once their object is gone, whereas the plain reference must not be
        // touched after that. The child's handle shows that the whole subtree goes.
        Ref<> self = o, child = *o.Find("child");
        w.Frames(c.framesAlive, 0.25f);
        EXPECT_TRUE(self);
        w.Frames(1, 0.25f);
        EXPECT_FALSE(self);
        EXPECT_FALSE(child);
    }
    test::TestWorld w{true};
    SceneObject& kept = w->CreateObject("kept");
    kept.Add<SelfDestruct>().selfdestruct_in = 0;
    Ref<> ref = kept;
    w.Frames(100, 0.25f);
    EXPECT_TRUE(ref);
}

class BricksFallTest : public ::testing::Test {
protected:
    // A brick-fall effect under a holder, with `count` inactive bricks carrying rigid bodies.
    BricksFall& Make(int count) {
        holder = &w->CreateObject("holder");
        // With the effect's local (0, 1, 0) this puts it at (2, 2, 0) in the world, the position
        // it must keep when it leaves its parent.
        holder->SetPosition(Vec3(2, 1, 0));
        SceneObject& fx = w->CreateObject("fx", holder);
        fx.SetLocalPosition(Vec3(0, 1, 0));
        auto& fall = fx.Add<BricksFall>();
        for (int i = 0; i < count; ++i) {
            SceneObject& brick = w->CreateObject("brick", &fx);
            brick.SetLocalPosition(Vec3(0.3f * i, 0, 0));
            brick.Add<Rigidbody>();
            // Bricks start inactive, so finding them active later proves that the explosion
            // switched them on.
            brick.SetActive(false);
            fall.bricks.emplace_back(brick);
        }
        return fall;
    }

    test::TestWorld w{true};
    SceneObject* holder = nullptr;
};

TEST_F(BricksFallTest, WithoutBricksItOnlyLeavesItsParent) {
    BricksFall& fall = Make(0);
    w.Frames(2);
    EXPECT_NE(fall.gameObject().parent(), nullptr) << "nothing happens until asked";
    fall.explodeMe = true;
    w.Frames(1);
    EXPECT_EQ(fall.gameObject().parent(), nullptr);
    test::ExpectNear(fall.gameObject().position(), Vec3(2, 2, 0), kTight);
    EXPECT_EQ(fall.explode, 1);
    EXPECT_FLOAT_EQ(fall.explosionForce, 5);
}

TEST_F(BricksFallTest, EachBrickAddsItsDriftToTheStrengthAndIsGoneThreeSecondsLater) {
    BricksFall& fall = Make(3);
    w.Frames(1);
    // A copy of the handles, so the checks below don't depend on what the effect does with its own
    // list.
    std::vector<Ref<>> bricks = fall.bricks;
    // Replay the draws the explosion will make.
    w->random.Seed(99);
    Random replay(99);
    float expected = 5;
    // One draw per brick, added in the same order as the effect does. An extra draw from the
    // world's generator before the explosion would shift the sequence and break the match.
    for (int i = 0; i < 3; ++i) expected += replay.Range(-1.0f, 1.0f);
    fall.explodeMe = true;
    w.Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(fall.explosionForce, expected);
    for (auto& b : bricks) EXPECT_TRUE(b && b->activeSelf());

    // The request stays set but the frame step explodes only once.
    w.Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(fall.explosionForce, expected);
    for (auto& b : bricks) EXPECT_TRUE(b);
    // The explosion came in the first 0.25 s frame; the 4 frames above and these 8 make 12 x 0.25
    // = 3 s since then.
    w.Frames(8, 0.25f);
    for (auto& b : bricks) EXPECT_FALSE(b);
    EXPECT_TRUE(fall.gameObject().ref()) << "the effect object itself stays";

    // Called directly it runs again with the drifted strength (no bricks left to push).
    fall.Explode();
    // Still 1 after a second call, so the field is no count of calls.
    EXPECT_EQ(fall.explode, 1);
}

}  // namespace
}  // namespace bs
