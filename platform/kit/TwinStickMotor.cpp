#include "platform/kit/TwinStickMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"

namespace bs {
namespace {
// Yaw in radians of an object's forward axis about +y (0 = facing +z).
bool YawOf(const SceneObject& o, float& yaw) {
    Vec3 f = o.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) {
        // Looking straight down: the top of the view points the way "up" on the stick goes.
        f = o.up();
        if (f.x * f.x + f.z * f.z < 1e-8f) return false;
    }
    yaw = std::atan2(f.x, f.z);
    return true;
}
}  // namespace

Vec2 TwinStickMotor::StickToward(Vec3 direction) const {
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (length < 1e-6f) return Vec2(0);
    float camYaw = 0;
    if (SceneObject* cam = camera.Get()) YawOf(*cam, camYaw);
    const float s = std::sin(camYaw), c = std::cos(camYaw);
    const float x = direction.x / length, z = direction.z / length;
    // The inverse of the turn in OnPhysics.
    return Vec2(x * c - z * s, x * s + z * c);
}

void TwinStickMotor::OnFirstFrame() { body_ = GetComponent<Rigidbody>(); }

void TwinStickMotor::Halt() {
    // While the scene tears down the body may already be gone from the simulation.
    if (!body_ || !body_->runnable()) return;
    Vec3 v = body_->velocity();
    if (v.x != 0 || v.z != 0) body_->SetVelocity(Vec3(0, v.y, 0));
}

void TwinStickMotor::OnPhysics() {
    if (!body_) return;
    Vec2 stick = world().input.joystick;
    float amount = glm::length(stick);
    if (!canMove || amount <= deadZone) {
        Halt();
        return;
    }
    if (amount > 1) {
        stick /= amount;
        amount = 1;
    }
    float camYaw = 0;
    if (SceneObject* cam = camera.Get()) YawOf(*cam, camYaw);
    const float s = std::sin(camYaw), c = std::cos(camYaw);
    // Stick x goes along the camera's right, stick y along its flattened forward.
    Vec3 dir(stick.x * c + stick.y * s, 0, -stick.x * s + stick.y * c);
    Vec3 v = body_->velocity();
    body_->SetVelocity(Vec3(dir.x * moveSpeed, v.y, dir.z * moveSpeed));

    // Turn toward the motion, at most turnSpeed degrees this step.
    SceneObject& self = gameObject();
    float current = 0;
    YawOf(self, current);
    float wanted = std::atan2(dir.x, dir.z);
    float diff = std::remainder(wanted - current, 2.0f * glm::pi<float>());
    float maxStep = glm::radians(turnSpeed) * time().deltaTime;
    float turned = current + std::clamp(diff, -maxStep, maxStep);
    body_->MoveRotation(glm::angleAxis(turned, Vec3(0, 1, 0)));
}

void TwinStickMotor::OnDisable() { Halt(); }

void TwinStickMotor::Describe(TypeBuilder<TwinStickMotor>& t) {
    t.Field("canMove", &TwinStickMotor::canMove)
        .Field("camera", &TwinStickMotor::camera)
        .Field("moveSpeed", &TwinStickMotor::moveSpeed)
        .Field("turnSpeed", &TwinStickMotor::turnSpeed)
        .Field("deadZone", &TwinStickMotor::deadZone);
}

BS_REGISTER_COMPONENT(TwinStickMotor)

}  // namespace bs
