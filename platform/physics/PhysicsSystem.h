#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Subsystem.h"
#include "platform/physics/ForceMode.h"

namespace bs {

class Collider;
class Rigidbody;
struct WorldConfig;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    /// The body the hit collider belongs to, or nullptr.
    Rigidbody* rigidbody = nullptr;
};

/// The physics world of the current scene (a fresh one at every scene load).
///
/// Each fixed step: static colliders, triggers and kinematic bodies take their placement from
/// their objects, the world advances by exactly one step of the fixed time, dynamic bodies write
/// their poses back to their objects, then trigger contacts that began in this step are delivered.
///
/// Which pairs report: a pair of colliders reports when at least one of them is a trigger and at
/// least one of them can move, that is, belongs to a rigid body (dynamic or kinematic) or is a
/// static collider whose object has been moved by code since it was switched on. A pair reports
/// once when it begins to overlap; staying inside reports nothing; leaving and coming back
/// reports again. The report goes to OnTrigger(other) of every enabled component of both
/// objects (and of the objects of their rigid bodies, when those differ): each side receives the
/// other side's collider.
///
/// An interface: the simulation is the world's physics backend (Bullet,
/// platform/backends/physics/, see platform/engine/Backends.h). A world whose backends have no
/// physics has no PhysicsSystem, and its colliders and bodies take part in nothing.
class PhysicsSystem : public Subsystem {
  public:
    /// The world's backends' physics; nullptr without one.
    static std::unique_ptr<PhysicsSystem> Make(World& world, const WorldConfig& config);
    explicit PhysicsSystem(World& world) : Subsystem(world) {}

    Vec3 gravity{0, -9.81f, 0};
    /// Trigger contacts of boxes, spheres and capsules (and bodies made of them) that clearly lie
    /// apart or clearly overlap are told by a few sums of our own instead of the physics library's
    /// contact test. Off, every contact test goes to the library: the contacts are the same
    /// (tests and benches compare the two ways).
    bool contactShortcuts = true;

    /// The closest non-trigger collider along the ray (`dir` need not be normalised).
    virtual bool Raycast(Vec3 from, Vec3 dir, float maxDist, RaycastHit& hit) const = 0;
    /// Every enabled non-trigger collider touching the sphere (appended; `out` is cleared first).
    virtual void OverlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out) const = 0;

    /// How many physics worlds this system has made (one more at every scene load).
    virtual int worldGeneration() const = 0;
    /// Bodies and collision objects in the current world (tests, diagnostics).
    virtual int bodyCount() const = 0;
    virtual int collisionObjectCount() const = 0;
    /// Trigger contact tests made so far (a pair that stood still since its last test is not
    /// tested again): how many the shortcuts told, and how many the library's contact test did.
    struct ContactTests {
        int64_t shortcut = 0, library = 0;
    };
    virtual ContactTests contactTests() const = 0;

    // --- called by the physics components
    virtual void AddCollider(Collider& c) = 0;
    virtual void RemoveCollider(Collider& c) = 0;
    virtual void RefreshCollider(Collider& c) = 0;
    virtual Rigidbody* AttachedBody(const Collider& c) const = 0;
    virtual void AddBody(Rigidbody& b) = 0;
    virtual void RemoveBody(Rigidbody& b) = 0;

    // --- a Rigidbody's calls on its body, made only while it has one (see Rigidbody)
    enum class BodySetting { Kinematic, Gravity, Constraints, Mass };
    /// The component's field for `setting` was changed by its Set* call: apply it now.
    virtual void BodySettingChanged(Rigidbody& rb, BodySetting setting) = 0;
    virtual Vec3 BodyVelocity(const Rigidbody& rb) const = 0;
    virtual void SetBodyVelocity(Rigidbody& rb, Vec3 v) = 0;
    virtual Vec3 BodyAngularVelocity(const Rigidbody& rb) const = 0;
    virtual void SetBodyAngularVelocity(Rigidbody& rb, Vec3 w) = 0;
    virtual void AddBodyForce(Rigidbody& rb, Vec3 force, ForceMode mode) = 0;
    virtual void AddBodyTorque(Rigidbody& rb, Vec3 torque, ForceMode mode) = 0;
    /// Code placed the body's object (MovePosition, MoveRotation).
    virtual void BodyPlaced(Rigidbody& rb) = 0;
    virtual Vec3 BodyPosition(const Rigidbody& rb) const = 0;
    virtual Vec3 BodyCenterOfMass(const Rigidbody& rb) const = 0;
    virtual bool BodySleeping(const Rigidbody& rb) const = 0;
    virtual void WakeBody(Rigidbody& rb) = 0;
};

}  // namespace bs
