/*
 * Steps a small test world frame by frame and checks two visual effects: a scale punch that must
 * leave its target at exactly the scale it began with, and a trail of recent tip positions. The
 * punch tests start the effect, advance some frames and compare the target's scale along the way
 * and at the end. The trail tests share a fixture that moves the tip and then runs a frame, so
 * each swing step offers the trail one new position.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/FeedbackPlayer.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

TEST(FeedbackPlayer, PunchSwellsAndReturnsExactlyToTheOriginalScale) {
    test::TestWorld w;
    SceneObject& tower = w->CreateObject("tower");
    tower.SetLocalScale(Vec3(2, 3, 2));
    auto& fb = w->CreateObject("feedback").Add<FeedbackPlayer>();
    fb.punch = Vec3(0.5f);
    fb.duration = 0.3f;
    fb.SetScaleTarget(&tower);
    w.Frames(1);

    fb.Play();
    float peak = 0;
    // Bounded at 30 frames, about 0.5 s against a duration of 0.3 s, so an effect that never ends
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 30 && fb.isPlaying(); ++i) {
        w.Frames(1);
        peak = std::max(peak, tower.localScale().y);
    }
    EXPECT_FALSE(fb.isPlaying());
    // The punch is proportional: a y scale of 3 tops out near 4.5. Frames can step over the exact
    // top, so the bound is 4.2.
    EXPECT_GT(peak, 3.0f * 1.4f);  // close to +50% at the top
    EXPECT_EQ(tower.localScale(), Vec3(2, 3, 2));

    // Played over and over mid-punch: it restarts from the original, never drifts.
    for (int hit = 0; hit < 10; ++hit) {
        fb.Play();
        // Seven frames are about 0.12 s, well inside the 0.3 s punch, so the next Play interrupts
        // a running one. Taking the swollen scale as the new base would add up over ten hits.
        w.Frames(7);
        EXPECT_TRUE(fb.isPlaying());
    }
    w.Frames(30);
    EXPECT_EQ(tower.localScale(), Vec3(2, 3, 2));
}

TEST(FeedbackPlayer, RetargetingOrSwitchingOffPutsTheScaleBack) {
    test::TestWorld w;
    SceneObject& first = w->CreateObject("first");
    SceneObject& second = w->CreateObject("second");
    second.SetLocalScale(Vec3(4));
    auto& fb = w->CreateObject("feedback").Add<FeedbackPlayer>();
    fb.SetScaleTarget(&first);
    w.Frames(1);
    fb.Play();
    w.Frames(5);
    // Without this the restore check below could pass on a scale that had never changed.
    ASSERT_NE(first.localScale(), Vec3(1));

    fb.SetScaleTarget(&second);
    // No frame runs in between: the old target must be restored inside SetScaleTarget itself.
    EXPECT_EQ(first.localScale(), Vec3(1));
    fb.Play();
    w.Frames(5);
    ASSERT_NE(second.localScale(), Vec3(4));
    fb.SetEnabled(false);
    EXPECT_EQ(second.localScale(), Vec3(4));
    EXPECT_FALSE(fb.isPlaying());

    // No target: nothing to punch, nothing breaks.
    fb.SetEnabled(true);
    fb.SetScaleTarget(nullptr);
    fb.Play();
    w.Frames(2);
    EXPECT_FALSE(fb.isPlaying());
}

class BladeTrailTest : public ::testing::Test {
protected:
    BladeTrailTest() {
        tip = &w->CreateObject("tip");
        trail = &w->CreateObject("trail").Add<BladeTrail>();
        trail->tip = tip;
        trail->lifetime = 0.25f;
    }
    // Moves the tip one unit along x per frame for `n` frames.
    void Swing(int n) {
        for (int i = 0; i < n; ++i) {
            // Move first, then run the frame, so the newest point equals the tip's position when
            // the frame is over.
            tip->TranslateWorld(Vec3(1, 0, 0));
            w.Frames(1);
        }
    }
    test::TestWorld w;
    SceneObject* tip;
    BladeTrail* trail;
};

TEST_F(BladeTrailTest, KeepsRecentTipPositionsWhileActive) {
    tip->SetPosition(Vec3(0, 1, 0));
    trail->Init();
    ASSERT_EQ(trail->points().size(), 1u);
    EXPECT_EQ(trail->points()[0], Vec3(0, 1, 0));
    EXPECT_FALSE(trail->active());

    // Inactive: no new points, and the one from Init ages out.
    Swing(20);
    EXPECT_TRUE(trail->points().empty());

    trail->Activate();
    Swing(5);
    auto pts = trail->points();
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts.back(), tip->position());  // newest last
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_LT(pts[i - 1].x, pts[i].x);

    // Older than the lifetime is dropped: 0.25 s at 60 frames a second keeps 15 or 16.
    Swing(40);
    EXPECT_GE(trail->points().size(), 15u);
    EXPECT_LE(trail->points().size(), 16u);
    for (int i = 0; i < static_cast<int>(trail->points().size()); ++i) EXPECT_LE(trail->AgeOf(i), 0.25f + 1e-4f);

    // Deactivated: what is left fades out.
    trail->Deactivate();
    Swing(1);
    EXPECT_GT(trail->points().size(), 0u);
    Swing(20);
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(BladeTrailTest, LongLifetimeIsBoundedByCapacityAndStaysInOrder) {
    trail->lifetime = 100;
    trail->Init();
    trail->Activate();
    Swing(BladeTrail::kCapacity * 2 + 7);
    auto pts = trail->points();
    ASSERT_EQ(pts.size(), static_cast<size_t>(BladeTrail::kCapacity));
    EXPECT_EQ(pts.back(), tip->position());
    // Equal gaps of 1 show that the oldest points were dropped and none from the middle.
    for (size_t i = 1; i < pts.size(); ++i) EXPECT_FLOAT_EQ(pts[i].x - pts[i - 1].x, 1.0f);
}

}  // namespace
}  // namespace bs
