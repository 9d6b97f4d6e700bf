// The orbit camera: one made target for two Inits, pitch and distance limits, the modifier zoom,
// the idle turn with its ramp and its wrap, and blends that take the shorter arc.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/World.h"
#include "presentation/CameraRotate.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

constexpr float kAngleEps = 1e-3f;

using test::Yaw;

struct OrbitFixture {
    // A camera 5 units behind the origin, looking along +z, with no target set.
    OrbitFixture() {
        cam = &w->CreateObject("camera");
        cam->SetPosition(Vec3(0, 0, -5));
        orbit = &cam->Add<CameraRotate>();
        w.Frames(1);
    }
    void Release() {
        Input& in = w->input;
        in.mouseHeld.fill(false);
        in.keys.fill(false);
        in.mouseX = in.mouseY = in.scrollWheel = 0;
    }
    int CamTargets() {
        int n = 0;
        for (SceneObject* o : w->objects()) n += o->name == "Cam Target";
        return n;
    }

    test::TestWorld w;
    SceneObject* cam = nullptr;
    CameraRotate* orbit = nullptr;
};

TEST(CameraRotate, MakesOneCamTargetInFrontOfTheCameraForBothInits) {
    OrbitFixture f;
    // Enable and first frame each ran Init; the second found the first one's target.
    EXPECT_EQ(f.CamTargets(), 1);
    ASSERT_TRUE(f.orbit->targetObject);
    EXPECT_EQ(f.orbit->targetObject->name, "Cam Target");
    EXPECT_NEAR(glm::length(f.orbit->targetObject->position() - Vec3(0, 0, 0)), 0, kAngleEps);
    EXPECT_FLOAT_EQ(f.orbit->currentDistance(), 5);
    f.orbit->Init();
    EXPECT_EQ(f.CamTargets(), 1);
}

TEST(CameraRotate, StartingAnglesAreUnsigned) {
    test::TestWorld w;
    SceneObject& cam = w->CreateObject("camera");
    cam.SetRotation(QuatFromEuler(Vec3(0, -30, 0)));
    auto& orbit = cam.Add<CameraRotate>();
    EXPECT_NEAR(orbit.xDeg(), 30, kAngleEps);
    EXPECT_NEAR(orbit.yDeg(), 0, kAngleEps);
    // The idle branch eases towards +30, the angle it read.
    w.Frames(200);
    EXPECT_GT(Yaw(cam), 25);
}

TEST(CameraRotate, PitchAndDistanceStayWithinTheirLimits) {
    OrbitFixture f;
    Input& in = f.w->input;
    in.mouseHeld[0] = true;
    for (float dy : {40.0f, -40.0f}) {
        in.mouseY = dy;
        for (int i = 0; i < 60; ++i) {
            f.w.Frames(1);
            ASSERT_GE(f.orbit->yDeg(), -80);
            ASSERT_LE(f.orbit->yDeg(), 80);
        }
        EXPECT_FLOAT_EQ(std::abs(f.orbit->yDeg()), 80);
    }
    f.Release();
    const struct {
        float scroll;
        float limit;
    } cases[] = {{-50, 20}, {50, 0.6f}};
    for (const auto& c : cases) {
        in.scrollWheel = c.scroll;
        f.w.Frames(1);
        EXPECT_FLOAT_EQ(f.orbit->desiredDistance(), c.limit);
        in.scrollWheel = 0;
        // Each step closes 10 % of the gap.
        const float before = f.orbit->currentDistance();
        f.w.Frames(1);
        EXPECT_NEAR(f.orbit->currentDistance(), before + (c.limit - before) * 0.1f, kAngleEps);
        f.w.Frames(200);
        EXPECT_NEAR(f.orbit->currentDistance(), c.limit, 0.01f);
        EXPECT_NEAR(glm::length(f.cam->position() - f.orbit->targetObject->position()), c.limit, 0.01f);
    }
}

TEST(CameraRotate, AltControlMiddleDragZoomsOnlyAndHoldsTheIdleTurn) {
    OrbitFixture f;
    f.w.Frames(120);  // idle long enough for the automatic turn to run
    const float smooth = f.orbit->idleSmooth(), timer = f.orbit->idleTimer();
    ASSERT_GT(smooth, 0);
    const Quat turned = f.cam->rotation();
    Input& in = f.w->input;
    in.mouseHeld[2] = true;
    in.keys[static_cast<int>(Key::LeftAlt)] = true;
    in.keys[static_cast<int>(Key::LeftControl)] = true;
    in.mouseY = 2;  // dragging up brings the camera closer
    f.w.Frames(10);
    EXPECT_LT(f.orbit->desiredDistance(), 5 * 0.95f);
    EXPECT_EQ(f.cam->rotation(), turned);
    EXPECT_EQ(f.orbit->idleSmooth(), smooth);
    EXPECT_EQ(f.orbit->idleTimer(), timer);
    // Without Control it is no zoom: the idle branch runs again.
    in.keys[static_cast<int>(Key::LeftControl)] = false;
    f.w.Frames(1);
    EXPECT_GT(f.orbit->idleTimer(), timer);
}

TEST(CameraRotate, IdleTurnRampsUpAndKeepsTurningAcrossTheWrap) {
    OrbitFixture f;
    // The first 50 steps wait out rotateOnOff (1 = 50 steps of 0.02).
    EXPECT_FLOAT_EQ(f.orbit->idleSmooth(), 0);
    std::vector<float> yaw;
    for (int i = 0; i < 3000; ++i) {
        f.w.Frames(1);
        yaw.push_back(f.orbit->xDeg());
    }
    EXPECT_FLOAT_EQ(f.orbit->idleSmooth(), 1);
    int wraps = 0;
    for (size_t i = 1; i < yaw.size(); ++i) {
        ASSERT_GE(yaw[i], 0);
        ASSERT_LT(yaw[i], 360);
        float step = yaw[i] - yaw[i - 1];
        if (step < -180) {
            ++wraps;
            step += 360;
        }
        ASSERT_GE(step, 0);
        ASSERT_LE(step, 0.2f + 1e-4f);
    }
    EXPECT_GE(wraps, 1);
    // At full speed, 0.2 degrees a step, after the wrap as before it.
    EXPECT_NEAR(yaw.back() - yaw[yaw.size() - 2], 0.2f, 1e-4f);

    // A drag stops it; the automatic turn waits out rotateOnOff again.
    f.w->input.mouseHeld[0] = true;
    f.w.Frames(1);
    f.Release();
    EXPECT_EQ(f.orbit->idleSmooth(), 0);
    const float held = f.orbit->xDeg();
    f.w.Frames(40);
    EXPECT_EQ(f.orbit->xDeg(), held);
}

TEST(CameraRotate, BlendTakesTheShorterArcAcrossZeroYaw) {
    OrbitFixture f;
    // A small drag to the left from yaw 0 wraps the yaw to 350: the camera turns left by a
    // little, not right towards 350 the long way round.
    Input& in = f.w->input;
    in.mouseHeld[0] = true;
    in.mouseX = -2.5f;  // 2.5 x 200 x 0.02 = 10 degrees
    f.w.Frames(1);
    EXPECT_NEAR(f.orbit->xDeg(), 350, kAngleEps);
    EXPECT_LT(Yaw(*f.cam), 0);
    EXPECT_GT(Yaw(*f.cam), -2);
    in.mouseX = 0;
    f.w.Frames(100);
    EXPECT_NEAR(Yaw(*f.cam), -10, 0.05f);
}

TEST(CameraRotate, ClampAngleWrapsOnceThenClamps) {
    const struct {
        float in, out;
    } cases[] = {{-370, -10}, {370, 10}, {-100, -80}, {100, 80}, {-800, -80}, {45, 45}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(c.in, -80, 80), c.out) << c.in;
}

}  // namespace
}  // namespace bs
