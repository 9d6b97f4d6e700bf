/*
 * Checks where a camera puts world points on the screen, which camera a world takes as current,
 * and how its projection matrix answers to aspect, clip planes and fitAspect. Each test builds its
 * own world, adds cameras to objects and compares the numbers Camera returns, not drawn pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "platform/render/Camera.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

struct Projection {
    const char* what;
    Vec3 cameraEuler;
    Vec3 point;
    bool inFront;
    Vec2 expected;  // pixels on a 200 x 100 screen, top-left origin (when in front)
};

class CameraProjection : public ::testing::TestWithParam<Projection> {};

// A 90 degree vertical view on a 2:1 screen: at 10 units ahead the view is 20 high and 40 wide.
TEST_P(CameraProjection, PlacesPointsWhereTheCameraLooks) {
    const Projection p = GetParam();
    test::TestWorld w(true);
    auto& cam = w->CreateObject("cam").Add<Camera>();
    cam.fieldOfView = 90;
    cam.gameObject().SetRotation(QuatFromEuler(p.cameraEuler));
    Vec2 out(-1);
    // Stops the case on a wrong in-front answer; for a point behind the camera, out is not looked
    // at.
    ASSERT_EQ(cam.WorldToScreen(p.point, Vec2(200, 100), out), p.inFront) << p.what;
    if (p.inFront) {
        EXPECT_NEAR(out.x, p.expected.x, 0.01f) << p.what;
        EXPECT_NEAR(out.y, p.expected.y, 0.01f) << p.what;
    }
}

// Ten units ahead, x = 10 lands at 100 + 10 / 20 * 100 = 150 and y = 5 at 50 - 5 / 10 * 50 = 25,
// as pixel rows count downwards. Turned 90 degrees about y, the camera's right is -z; pitched 90
// about x, its up is +z, so the last two cases reach the same offsets.
INSTANTIATE_TEST_SUITE_P(
    Camera, CameraProjection,
    ::testing::Values(Projection{"ahead", Vec3(0), Vec3(0, 0, 10), true, Vec2(100, 50)},
                      Projection{"right of the view", Vec3(0), Vec3(10, 0, 10), true, Vec2(150, 50)},
                      Projection{"above the view", Vec3(0), Vec3(0, 5, 10), true, Vec2(100, 25)},
                      Projection{"behind", Vec3(0), Vec3(0, 0, -10), false, Vec2(0)},
                      Projection{"turned to face +x", Vec3(0, 90, 0), Vec3(10, 0, -10), true, Vec2(150, 50)},
                      Projection{"looking down", Vec3(90, 0, 0), Vec3(0, -10, 5), true, Vec2(100, 25)}));

TEST(CameraCurrent, IsTheEnabledCameraOfHighestDepthOnAnActiveObject) {
    test::TestWorld w(true);
    EXPECT_EQ(Camera::Current(*w), nullptr);
    auto& low = w->CreateObject("low").Add<Camera>();
    auto& high = w->CreateObject("high").Add<Camera>();
    auto& tie = w->CreateObject("tie").Add<Camera>();
    low.depth = -1;
    high.depth = 5;
    tie.depth = 5;
    EXPECT_EQ(Camera::Current(*w), &high) << "ties go to the camera enabled first";
    high.SetEnabled(false);
    EXPECT_EQ(Camera::Current(*w), &tie);
    // The tie camera itself stays enabled; its inactive object alone rules it out. A negative
    // depth does not stop low from being chosen.
    tie.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Current(*w), &low);
    high.SetEnabled(true);
    EXPECT_EQ(Camera::Current(*w), &high);
    w->Destroy(high.gameObject());
    w.Frames(1);
    EXPECT_EQ(Camera::Current(*w), &low);

    // Another world's cameras are not this world's.
    test::TestWorld other(true);
    EXPECT_EQ(Camera::Current(*other), nullptr);
}

TEST(CameraProjectionMatrix, FollowsAspectAndClipPlanes) {
    test::TestWorld w(true);
    auto& cam = w->CreateObject("cam").Add<Camera>();
    cam.nearClip = 1;
    cam.farClip = 100;
    const Mat4 p = cam.Projection(2.0f);
    auto ndcDepth = [&](float viewZ) {
        // View space looks down -z, though ahead is +z in the world. Dividing by w gives -1 at the
        // near plane and 1 at the far one.
        Vec4 c = p * Vec4(0, 0, viewZ, 1);
        return c.z / c.w;
    };
    EXPECT_NEAR(ndcDepth(-1), -1, 1e-5f);
    EXPECT_NEAR(ndcDepth(-100), 1, 1e-4f);
    EXPECT_NEAR(p[1][1] / p[0][0], 2.0f, 1e-5f);
}

// fitAspect: a screen narrower than it sees as wide as a screen of that shape would, with the
// vertical view opened up; a wider one keeps fieldOfView.
TEST(CameraProjectionMatrix, ATallScreenKeepsTheWidthOfTheFitAspect) {
    test::TestWorld w(true);
    auto& cam = w->CreateObject("cam").Add<Camera>();
    cam.fieldOfView = 60;
    // Half the view's width at unit distance: 1 / p[0][0].
    auto halfWidth = [&](float aspect) { return 1.0f / cam.Projection(aspect)[0][0]; };
    EXPECT_FLOAT_EQ(cam.VerticalFov(0.46f), 60) << "off by default";
    cam.fitAspect = 0.6f;
    // This is tan(30) * 0.6 = 0.346. At aspect 0.3 the same width needs a half-height of 0.346 /
    // 0.3 = 1.155, a vertical view of about 98 degrees.
    const float wanted = std::tan(glm::radians(30.0f)) * 0.6f;
    for (float aspect : {0.3f, 0.46f, 0.6f}) EXPECT_NEAR(halfWidth(aspect), wanted, 1e-5f) << aspect;
    EXPECT_GT(cam.VerticalFov(0.46f), 60);
    for (float aspect : {0.75f, 1.78f}) EXPECT_FLOAT_EQ(cam.VerticalFov(aspect), 60) << aspect;
}

}  // namespace
}  // namespace bs
