/*
 * Forwards a body's motion, forces and settings to the physics system, which does the simulating.
 * The backend's record, body_, decides the path: without it, motion reads return zero, placement
 * reads fall back to the object, and forces are dropped. Enabling looks up the physics system and
 * asks it to add the body, so the calls that follow need no lookup of their own.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace bs {

Vec3 Rigidbody::velocity() const {
    return body_ ? physics().BodyVelocity(*this) : Vec3(0);
}

// A velocity set while there is no body is lost, since no field stores it for later.
void Rigidbody::SetVelocity(Vec3 v) {
    if (body_) physics().SetBodyVelocity(*this, v);
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? physics().BodyAngularVelocity(*this) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (body_) physics().SetBodyAngularVelocity(*this, w);
}

void Rigidbody::SetKinematic(bool kinematic) {
    // The field is written first because the backend is told just which setting changed, not its
    // new value. It also keeps the choice while there is no body; the other setters follow the
    // same order.
    isKinematic = kinematic;
    if (body_) physics().BodySettingChanged(*this, PhysicsSystem::BodySetting::Kinematic);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity = use;
    if (body_) physics().BodySettingChanged(*this, PhysicsSystem::BodySetting::Gravity);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints = c;
    if (body_) physics().BodySettingChanged(*this, PhysicsSystem::BodySetting::Constraints);
}

void Rigidbody::SetMass(float m) {
    mass = m;
    if (body_) physics().BodySettingChanged(*this, PhysicsSystem::BodySetting::Mass);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (body_) physics().AddBodyForce(*this, force, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (body_) physics().AddBodyTorque(*this, torque, mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    // A kinematic body is left alone by AddForce.
    if (!body_) return;
    const Vec3 at = worldCenterOfMass();
    const float distance = glm::length(at - centre);
    // A radius of zero or less skips this cut-off and, below, the falloff, which also avoids
    // dividing by zero.
    if (radius > 0 && distance >= radius) return;
    // Pushing from a point below the centre tips the push upwards.
    const Vec3 dir = at - (centre - Vec3(0, upwardsModifier, 0));
    // Direction uses the lowered centre, but falloff uses the distance to the true one. With
    // centre (0, 0, 0), modifier 4, radius 6 and the body at (3, 0, 0), the direction is (0.6,
    // 0.8, 0) and the falloff 0.5, so force 100 pushes by (30, 40, 0).
    const float len = glm::length(dir);
    // A body sitting exactly on the (lowered) centre has no "away": it pops straight up, so that
    // bricks burst from their own centres (the falling-bricks effect) still fly.
    const Vec3 away = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    AddForce(away * (force * falloff), mode);
}

void Rigidbody::MovePosition(Vec3 p) {
    // The object is placed before the backend is notified, as BodyPlaced receives no position.
    // Without a body this still moves the object.
    gameObject().SetPosition(p);
    if (body_) physics().BodyPlaced(*this);
}

void Rigidbody::MoveRotation(Quat q) {
    gameObject().SetRotation(q);
    if (body_) physics().BodyPlaced(*this);
}

Vec3 Rigidbody::position() const {
    return body_ ? physics().BodyPosition(*this) : gameObject().position();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return body_ ? physics().BodyCenterOfMass(*this) : gameObject().position();
}

bool Rigidbody::IsSleeping() const {
    // A Rigidbody without a body reports false, so false does not prove that it is being
    // simulated.
    return body_ && physics().BodySleeping(*this);
}

void Rigidbody::WakeUp() {
    if (body_) physics().WakeBody(*this);
}

void Rigidbody::OnEnable() {
    // Null in a world without physics; the pointer is kept so that OnDisable removes the body from
    // the same system that added it.
    physics_ = world().System<PhysicsSystem>();
    if (physics_) physics_->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->RemoveBody(*this);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("constraints", &Rigidbody::constraints)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag);
}

BS_REGISTER_COMPONENT(Rigidbody)

}  // namespace bs
