#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/kit/CameraBrain.h"
#include "platform/kit/CameraRigSystem.h"
#include "platform/kit/VirtualCamera.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

using test::ExpectNear;

// A main camera with a brain, two targets and two rigs watching them.
class CameraRigTest : public ::testing::Test {
protected:
    CameraRigTest() {
        cam = &w->CreateObject("main camera");
        brain = &cam->Add<CameraBrain>();
        brain->blendTime = 1;
        a = &w->CreateObject("a");
        a->SetPosition(Vec3(0, 0, 0));
        b = &w->CreateObject("b");
        b->SetPosition(Vec3(50, 0, 0));
        start = &MakeRig("start rig", a, 10);
        play = &MakeRig("play rig", b, 10);
    }
    VirtualCamera& MakeRig(const char* name, SceneObject* target, int priority) {
        auto& rig = w->CreateObject(name).Add<VirtualCamera>();
        rig.follow = target;
        rig.lookAt = target;
        rig.damping = 0;
        rig.priority = priority;
        return rig;
    }

    test::TestWorld w;
    SceneObject *cam, *a, *b;
    CameraBrain* brain;
    VirtualCamera *start, *play;
};

TEST_F(CameraRigTest, LiveRigIsHighestPriorityThenMostRecentlyRaised) {
    auto* sys = w->System<CameraRigSystem>();
    ASSERT_NE(sys, nullptr);
    // Equal priorities: the one enabled last.
    EXPECT_EQ(sys->LiveRig(), play);
    start->SetPriority(10);  // raised again: newer than play
    EXPECT_EQ(sys->LiveRig(), start);
    play->SetPriority(5);
    EXPECT_EQ(sys->LiveRig(), start);
    play->SetPriority(20);
    EXPECT_EQ(sys->LiveRig(), play);
    // Switched-off rigs and rigs on inactive objects do not count.
    play->SetEnabled(false);
    EXPECT_EQ(sys->LiveRig(), start);
    play->SetEnabled(true);
    play->gameObject().SetActive(false);
    EXPECT_EQ(sys->LiveRig(), start);
    start->SetEnabled(false);
    EXPECT_EQ(sys->LiveRig(), nullptr);
}

TEST_F(CameraRigTest, CameraTakesTheRigPoseAndKeepsItWithoutRigs) {
    start->SetPriority(11);
    w.Frames(1);
    EXPECT_EQ(brain->liveRig().Get(), start);
    // First rig: a cut, no blend.
    ExpectNear(cam->position(), Vec3(0, 10, -10));
    ExpectNear(cam->forward(), glm::normalize(Vec3(0, -10, 10)));

    // World-space offset, or turned with the target's yaw.
    a->SetRotation(QuatFromEuler(Vec3(0, 90, 0)));
    w.Frames(1);
    ExpectNear(cam->position(), Vec3(0, 10, -10));
    start->offsetInTargetYaw = true;
    w.Frames(1);
    ExpectNear(cam->position(), Vec3(-10, 10, 0));

    // No look-at target: the rig's own rotation.
    start->lookAt = nullptr;
    start->gameObject().SetRotation(QuatFromEuler(Vec3(0, 45, 0)));
    w.Frames(1);
    ExpectNear(cam->forward(), start->gameObject().forward());

    // Every rig off: the camera stays where it was.
    Vec3 before = cam->position();
    start->SetEnabled(false);
    play->SetEnabled(false);
    a->SetPosition(Vec3(7, 7, 7));
    w.Frames(3);
    ExpectNear(cam->position(), before);
    EXPECT_FALSE(brain->liveRig());
}

TEST_F(CameraRigTest, HigherPriorityRigTakesOverWithAnEasedBlend) {
    start->SetPriority(11);
    w.Frames(2);
    ExpectNear(cam->position(), Vec3(0, 10, -10));

    play->SetPriority(20);
    const Vec3 to(50, 10, -10);
    float previous = 0;
    float firstStep = 0, midStep = 0;
    // One second of blend at 60 frames a second.
    for (int i = 1; i <= 60; ++i) {
        w.Frames(1);
        EXPECT_EQ(brain->liveRig().Get(), play);
        float x = cam->position().x;
        EXPECT_GE(x, previous - 1e-4f) << "frame " << i;  // moves one way only
        if (i == 1) firstStep = x - previous;
        if (i == 30) midStep = x - previous;
        previous = x;
        if (i < 60) {
            EXPECT_LT(x, to.x - 1e-3f) << "arrived early at frame " << i;
        }
    }
    // Eased: slow out of the old rig, fastest in the middle.
    EXPECT_LT(firstStep * 4, midStep);
    w.Frames(1);
    ExpectNear(cam->position(), to);
    EXPECT_FALSE(brain->isBlending());
    ExpectNear(cam->forward(), glm::normalize(Vec3(0, -10, 10)));

    // After the blend the camera sticks to the moving target.
    b->SetPosition(Vec3(60, 0, 5));
    w.Frames(1);
    ExpectNear(cam->position(), Vec3(60, 10, -5));
}

TEST_F(CameraRigTest, DampedRigCatchesUpGradually) {
    play->damping = 0.5f;
    w.Frames(1);
    ExpectNear(cam->position(), Vec3(50, 10, -10));
    b->SetPosition(Vec3(60, 0, 0));
    w.Frames(1);
    float x = cam->position().x;
    EXPECT_GT(x, 50.01f);
    EXPECT_LT(x, 59.0f);
    w.Frames(120);
    EXPECT_NEAR(cam->position().x, 60, 1e-2f);
}

}  // namespace
}  // namespace bs
