#include "platform/backends/BackendGuard.h"

#include "platform/physics/Rigidbody.h"

#include "platform/backends/physics/PhysicsInternal.h"
#include "platform/engine/World.h"

namespace bs {

Vec3 Rigidbody::velocity() const {
    return body_ ? FromBt(body_->body->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (!body_ || body_->kinematic) return;
    body_->body->setLinearVelocity(ToBt(v) * body_->body->getLinearFactor());
    body_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->body->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!body_ || body_->kinematic) return;
    body_->body->setAngularVelocity(ToBt(w) * body_->body->getAngularFactor());
    body_->body->activate(true);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (body_ && body_->kinematic != kinematic) world().System<PhysicsSystem>()->impl().RebuildBody(*body_);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity = use;
    if (body_) world().System<PhysicsSystem>()->impl().ApplyBodySettings(*body_, false);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints = c;
    if (body_) world().System<PhysicsSystem>()->impl().ApplyBodySettings(*body_, false);
}

void Rigidbody::SetMass(float m) {
    mass = m;
    if (body_ && body_->mass != m) world().System<PhysicsSystem>()->impl().RebuildBody(*body_);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!body_ || body_->kinematic) return;
    btRigidBody& b = *body_->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(f / b.getInvMass());
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
    b.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!body_ || body_->kinematic) return;
    btRigidBody& b = *body_->body;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
            // Torque that gives this angular acceleration: I * a (in world axes).
            b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
            break;
    }
    b.activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!body_ || body_->kinematic) return;
    const Vec3 at = worldCenterOfMass();
    const float distance = glm::length(at - centre);
    if (radius > 0 && distance >= radius) return;
    // Pushing from a point below the centre tips the push upwards.
    const Vec3 dir = at - (centre - Vec3(0, upwardsModifier, 0));
    const float len = glm::length(dir);
    // A body sitting exactly on the (lowered) centre has no "away": it pops straight up, so that
    // bricks burst from their own centres (the falling-bricks effect) still fly.
    const Vec3 away = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    AddForce(away * (force * falloff), mode);
}

void Rigidbody::MovePosition(Vec3 p) {
    gameObject().SetPosition(p);
    // A kinematic body sweeps there in the next step (it follows its transform); a dynamic one
    // is placed there now.
    if (body_ && !body_->kinematic) world().System<PhysicsSystem>()->impl().PlaceBody(*body_, true);
}

void Rigidbody::MoveRotation(Quat q) {
    gameObject().SetRotation(q);
    if (body_ && !body_->kinematic) world().System<PhysicsSystem>()->impl().PlaceBody(*body_, true);
}

Vec3 Rigidbody::position() const {
    if (!body_) return gameObject().position();
    const btTransform& t = body_->body->getWorldTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * body_->com;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (!body_) return gameObject().position();
    return FromBt(body_->body->getWorldTransform().getOrigin());
}

bool Rigidbody::IsSleeping() const {
    return body_ && !body_->kinematic && !body_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (body_) body_->body->activate(true);
}

void Rigidbody::OnEnable() {
    if (auto* ps = world().System<PhysicsSystem>()) ps->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (auto* ps = world().System<PhysicsSystem>()) ps->RemoveBody(*this);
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
