#pragma once
#include "platform/engine/Component.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/RigidbodyConstraints.h"

namespace bs {

class PhysicsSystem;
namespace backend {
class PhysicsSystem;
struct PhysicsBody;
}  // namespace backend

/// Puts its object (and the colliders on it and below it) under the physics simulation.
///
/// A dynamic body is moved by the simulation and writes its world pose back to its object after
/// each fixed step; setting the object's placement from code teleports it. A kinematic body
/// follows its object's transform (read each step) and pushes dynamic bodies out of its way.
/// The public fields may be changed at any time; the change applies at the next fixed step (the
/// Set* calls apply at once).
class Rigidbody : public Component {
  public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    /// Linear slowing per second: each step the velocity is divided by (1 + drag * dt).
    float drag = 0;
    float angularDrag = 0.05f;

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    void SetKinematic(bool kinematic);
    void SetUseGravity(bool use);
    void SetConstraints(RigidbodyConstraints c);
    void SetMass(float m);

    /// Adds a force through the centre of mass. Does nothing on a kinematic or switched-off body.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (world axes).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Pushes the body away from `centre`: full `force` at the centre falling off linearly to
    /// nothing at `radius` (measured to the body's centre of mass); beyond the radius nothing
    /// happens. The push direction is taken from a centre lowered by `upwardsModifier` units,
    /// which lifts the body as well. A body exactly at that lowered centre is pushed straight
    /// up. A radius of 0 pushes with the full force at any distance.
    void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    /// Moves the body to `position`: a kinematic body through the next step (it sweeps and
    /// pushes what is in the way), a dynamic one at once.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    /// The body's world position (its object's origin) as the simulation sees it.
    Vec3 position() const;
    /// Where the body's mass is centred, in world space (the volume-weighted middle of its colliders).
    Vec3 worldCenterOfMass() const;
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Rigidbody>& t);

  private:
    PhysicsSystem& physics() const { return *physics_; }
    // The world's physics system, found when the body was switched on: a body is only ever
    // made by it, so a Rigidbody with one has it (and the calls on it stay free of searches).
    PhysicsSystem* physics_ = nullptr;
    // The physics backend's record of this body (null while it is not in a physics world).
    friend class backend::PhysicsSystem;
    backend::PhysicsBody* body_ = nullptr;
};

}  // namespace bs
