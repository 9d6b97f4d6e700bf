#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/World.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

namespace bs {
namespace {

// A floating body (no gravity) with a motor, and a camera to steer relative to.
class TwinStickMotorTest : public ::testing::Test {
protected:
    TwinStickMotorTest() {
        cam = &w->CreateObject("camera");
        worker = &w->CreateObject("worker");
        body = &worker->Add<Rigidbody>();
        body->useGravity = false;
        body->SetUseGravity(false);
        motor = &worker->Add<TwinStickMotor>();
        motor->camera = cam;
        motor->moveSpeed = 4;
        w.Frames(1);
    }
    void Steps(int n) { w.Frames(n, 0.02f); }
    Vec3 Horizontal(Vec3 v) { return Vec3(v.x, 0, v.z); }

    test::TestWorld w;
    SceneObject *cam, *worker;
    Rigidbody* body;
    TwinStickMotor* motor;
};

using test::ExpectNear;

TEST_F(TwinStickMotorTest, MovesOnlyWhileAllowed) {
    w->input.joystick = Vec2(0, 1);
    Steps(5);
    ExpectNear(Horizontal(body->velocity()), Vec3(0));
    ExpectNear(worker->position(), Vec3(0));

    motor->canMove = true;
    Steps(5);
    ExpectNear(body->velocity(), Vec3(0, 0, 4));
    EXPECT_GT(worker->position().z, 0.1f);

    // Taking the flag away stops it at once, and it stays stopped.
    motor->canMove = false;
    Steps(1);
    ExpectNear(Horizontal(body->velocity()), Vec3(0));
    body->SetVelocity(Vec3(3, 0, 3));
    Steps(1);
    ExpectNear(Horizontal(body->velocity()), Vec3(0));

    // Switching the motor off stops it too.
    motor->canMove = true;
    Steps(2);
    motor->SetEnabled(false);
    ExpectNear(Horizontal(body->velocity()), Vec3(0));

    // A stick inside the dead zone reads as released.
    motor->SetEnabled(true);
    w->input.joystick = Vec2(0.05f, 0);
    Steps(2);
    ExpectNear(Horizontal(body->velocity()), Vec3(0));
}

TEST_F(TwinStickMotorTest, StickIsRelativeToTheCameraYawAndTheBodyTurnsToTheMotion) {
    struct Case {
        float cameraYaw;
        Vec2 stick;
        Vec3 velocity;
    };
    const Case cases[] = {
        {0, {0, 1}, {0, 0, 4}},     // up = away from the camera
        {0, {1, 0}, {4, 0, 0}},     // right = camera's right
        {90, {0, 1}, {4, 0, 0}},    // camera facing +x
        {90, {1, 0}, {0, 0, -4}},
        {180, {0, 0.5f}, {0, 0, -2}},  // half way: half speed
    };
    motor->canMove = true;
    motor->turnSpeed = 100000;  // turn fully within one step
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.cameraYaw << " stick " << c.stick.x << "," << c.stick.y);
        // A pitched-down camera: only its yaw matters.
        cam->SetRotation(QuatFromEuler(Vec3(40, c.cameraYaw, 0)));
        w->input.joystick = c.stick;
        Steps(2);
        ExpectNear(body->velocity(), c.velocity);
        ExpectNear(worker->forward(), glm::normalize(c.velocity), 1e-2f);
    }
}

TEST_F(TwinStickMotorTest, TurnsAtTurnSpeed) {
    motor->canMove = true;
    motor->turnSpeed = 90;  // degrees per second: 1.8 per 0.02 s step
    w->input.joystick = Vec2(1, 0);  // wants to face +x, starts facing +z
    Steps(10);
    float yaw = glm::degrees(std::atan2(worker->forward().x, worker->forward().z));
    EXPECT_NEAR(yaw, 18.0f, 0.5f);
    Steps(60);
    yaw = glm::degrees(std::atan2(worker->forward().x, worker->forward().z));
    EXPECT_NEAR(yaw, 90.0f, 0.5f);  // and does not overshoot
}

}  // namespace
}  // namespace bs
