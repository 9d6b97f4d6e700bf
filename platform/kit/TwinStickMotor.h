#pragma once
#include "platform/engine/Component.h"

namespace bs {

class Rigidbody;

/// Drives a Rigidbody from the joystick (on-screen stick or WASD), relative to a camera's yaw:
/// pushing up moves away from the camera. Each physics step, while enabled and canMove and the
/// stick is outside the dead zone, the horizontal velocity is the stick turned by the camera's
/// yaw times moveSpeed (vertical velocity kept) and the body turns to face its motion at
/// turnSpeed. Otherwise the horizontal velocity is held at zero.
class TwinStickMotor : public Component {
public:
    bool canMove = false;
    /// The camera the stick is relative to; none: world axes (up = +z).
    Ref<SceneObject> camera;
    float moveSpeed = 5;
    /// Degrees per second.
    float turnSpeed = 720;
    /// Stick deflections shorter than this read as released.
    float deadZone = 0.1f;

    /// The stick deflection (length 1, or 0 for a zero direction) that moves the body along the
    /// world direction `direction` (its y ignored) with the camera as it stands now.
    Vec2 StickToward(Vec3 direction) const;

    void OnFirstFrame() override;
    void OnPhysics() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<TwinStickMotor>& t);

private:
    void Halt();
    Rigidbody* body_ = nullptr;
};

}  // namespace bs
