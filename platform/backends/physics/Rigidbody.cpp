/*
 * Carries a Rigidbody's velocity, force, placement and sleep requests to the Bullet body behind
 * it. Each call goes through rb.body_, so that pointer must be set before it runs. Calls that set
 * a velocity or add a force skip kinematic bodies and wake the others, since Bullet does not move
 * a sleeping body. A changed mass or kinematic flag rebuilds the body, while gravity and
 * constraints are applied to the existing one.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/physics/Rigidbody.h"

#include "platform/backends/physics/PhysicsInternal.h"
#include "platform/engine/World.h"

// What a Rigidbody asks of its body; it asks only while it has one.
namespace bs::backend {

Vec3 PhysicsSystem::BodyVelocity(const Rigidbody& rb) const {
    return FromBt(rb.body_->body->getLinearVelocity());
}

void PhysicsSystem::SetBodyVelocity(Rigidbody& rb, Vec3 v) {
    PhysicsBody& b = *rb.body_;
    if (b.kinematic) return;
    // Bullet stores the velocity as given, so locked axes are masked here: (3, 5, 0) with factor
    // (1, 0, 1) becomes (3, 0, 0).
    b.body->setLinearVelocity(ToBt(v) * b.body->getLinearFactor());
    b.body->activate(true);
}

Vec3 PhysicsSystem::BodyAngularVelocity(const Rigidbody& rb) const {
    return FromBt(rb.body_->body->getAngularVelocity());
}

void PhysicsSystem::SetBodyAngularVelocity(Rigidbody& rb, Vec3 w) {
    PhysicsBody& b = *rb.body_;
    if (b.kinematic) return;
    b.body->setAngularVelocity(ToBt(w) * b.body->getAngularFactor());
    b.body->activate(true);
}

void PhysicsSystem::BodySettingChanged(Rigidbody& rb, BodySetting setting) {
    PhysicsBody& body = *rb.body_;
    switch (setting) {
        case BodySetting::Kinematic:
            // Compared with the body's own copy, so assigning the value it already has causes no
            // rebuild.
            if (body.kinematic != rb.isKinematic) impl_->RebuildBody(body);
            break;
        case BodySetting::Mass:
            if (body.mass != rb.mass) impl_->RebuildBody(body);
            break;
        case BodySetting::Gravity:
        case BodySetting::Constraints:
            impl_->ApplyBodySettings(body, false);
            break;
    }
}

void PhysicsSystem::AddBodyForce(Rigidbody& rb, Vec3 force, ForceMode mode) {
    if (rb.body_->kinematic) return;
    btRigidBody& b = *rb.body_->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet takes a force, so the acceleration is divided by the inverse mass, which must
            // not be 0: 3 with inverse mass 0.5 (mass 2) gives force 6.
            b.applyCentralForce(f / b.getInvMass());
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Mass plays no part here. The factor is applied by hand because, unlike
            // applyCentralForce and applyCentralImpulse, setLinearVelocity does not apply it.
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
    b.activate(true);
}

void PhysicsSystem::AddBodyTorque(Rigidbody& rb, Vec3 torque, ForceMode mode) {
    if (rb.body_->kinematic) return;
    btRigidBody& b = *rb.body_->body;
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

void PhysicsSystem::BodyPlaced(Rigidbody& rb) {
    // A kinematic body sweeps there in the next step (it follows its transform); a dynamic one
    // is placed there now.
    if (!rb.body_->kinematic) impl_->PlaceBody(*rb.body_, true);
}

Vec3 PhysicsSystem::BodyPosition(const Rigidbody& rb) const {
    const btTransform& t = rb.body_->body->getWorldTransform();
    // Bullet's origin is the centre of mass, so the offset is turned into world axes and taken
    // off: origin (0, 5, 0), com (0, 1, 0) and no rotation give (0, 4, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * rb.body_->com;
}

Vec3 PhysicsSystem::BodyCenterOfMass(const Rigidbody& rb) const {
    return FromBt(rb.body_->body->getWorldTransform().getOrigin());
}

bool PhysicsSystem::BodySleeping(const Rigidbody& rb) const {
    // A kinematic body never counts as sleeping, whatever activation state Bullet holds for it.
    return !rb.body_->kinematic && !rb.body_->body->isActive();
}

void PhysicsSystem::WakeBody(Rigidbody& rb) {
    rb.body_->body->activate(true);
}

}  // namespace bs::backend
