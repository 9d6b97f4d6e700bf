#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Subsystem.h"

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
class PhysicsSystem : public Subsystem {
  public:
    static std::unique_ptr<PhysicsSystem> Make(World& world, const WorldConfig& config);
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    Vec3 gravity{0, -9.81f, 0};
    /// Trigger contacts of boxes, spheres and capsules (and bodies made of them) that clearly lie
    /// apart or clearly overlap are told by a few sums of our own instead of the physics library's
    /// contact test. Off, every contact test goes to the library: the contacts are the same
    /// (tests and benches compare the two ways).
    bool contactShortcuts = true;

    void FixedStep(float dt) override;
    void SceneUnloading() override;
    void SceneCleared() override;
    void Shutdown() override;

    /// The closest non-trigger collider along the ray (`dir` need not be normalised).
    bool Raycast(Vec3 from, Vec3 dir, float maxDist, RaycastHit& hit) const;
    /// Every enabled non-trigger collider touching the sphere (appended; `out` is cleared first).
    void OverlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out) const;

    /// How many physics worlds this system has made (one more at every scene load).
    int worldGeneration() const;
    /// Bodies and collision objects in the current world (tests, diagnostics).
    int bodyCount() const;
    int collisionObjectCount() const;
    /// Trigger contact tests made so far (a pair that stood still since its last test is not
    /// tested again): how many the shortcuts told, and how many the library's contact test did.
    struct ContactTests {
        int64_t shortcut = 0, library = 0;
    };
    ContactTests contactTests() const;

    // --- called by the physics components
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RefreshCollider(Collider& c);
    Rigidbody* AttachedBody(const Collider& c) const;
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);

    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace bs
