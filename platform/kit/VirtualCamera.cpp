/*
 * A rig joins the camera system when enabled and leaves it when disabled; in between, the system
 * calls Evaluate to work out a pose from the follow and look-at targets. The pose is stored in the
 * rig and its own object is never moved, so that object's transform stays usable as the fallback
 * for a missing target.
 */
#include "platform/kit/VirtualCamera.h"

#include <cmath>

#include "platform/engine/World.h"
#include "platform/kit/CameraRigSystem.h"

namespace bs {
namespace {
// `dir` must have length 1, or the test for near-vertical directions misjudges it.
Quat LookRotation(Vec3 dir) {
    Vec3 up(0, 1, 0);
    // Straight up or down: any up at right angles will do.
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = Vec3(0, 0, 1);
    return glm::quatLookAtLH(dir, up);
}

// Rotation about +y only, from the yaw of `q`'s forward axis.
Quat YawOf(Quat q) {
    Vec3 f = q * Vec3(0, 0, 1);
    // A vertical forward axis has no yaw, so the offset is left in world axes.
    if (f.x * f.x + f.z * f.z < 1e-10f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(std::atan2(f.x, f.z), Vec3(0, 1, 0));
}
}  // namespace

void VirtualCamera::SetPriority(int value) {
    priority = value;
    if (auto* sys = world().System<CameraRigSystem>()) stamp_ = sys->NextStamp();
}

void VirtualCamera::OnEnable() {
    // Makes the first Evaluate after enabling jump to the target instead of gliding from a stale
    // position.
    hasState_ = false;
    if (auto* sys = world().System<CameraRigSystem>()) sys->AddRig(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* sys = world().System<CameraRigSystem>()) sys->RemoveRig(*this);
}

void VirtualCamera::Evaluate(float dt, bool snap) {
    SceneObject& self = gameObject();
    Vec3 desired = self.position();
    if (SceneObject* target = follow.Get()) {
        Vec3 offset = offsetInTargetYaw ? YawOf(target->rotation()) * followOffset : followOffset;
        desired = target->position() + offset;
    }
    if (snap || !hasState_ || damping <= 0) {
        statePosition_ = desired;
    } else {
        // Exponential catch-up: about 98% of the gap is closed in `damping` seconds.
        float k = 1.0f - std::exp(-4.0f * dt / damping);
        // With damping 1, one step of 0.5 s closes about 86% of the gap, and two of 0.25 s close
        // the same for a still target, so frame rate hardly matters.
        statePosition_ += (desired - statePosition_) * k;
    }
    hasState_ = true;

    stateRotation_ = self.rotation();
    if (SceneObject* target = lookAt.Get()) {
        Vec3 dir = target->position() - statePosition_;
        float len = glm::length(dir);
        // Aims from the damped position, so the target stays centred while the rig lags behind.
        if (len > 1e-6f) stateRotation_ = LookRotation(dir / len);
    }
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
    t.Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("priority", &VirtualCamera::priority)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("offsetInTargetYaw", &VirtualCamera::offsetInTargetYaw)
        .Field("damping", &VirtualCamera::damping);
}

BS_REGISTER_COMPONENT(VirtualCamera)

}  // namespace bs
