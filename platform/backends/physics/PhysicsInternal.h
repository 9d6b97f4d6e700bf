#pragma once
// The Bullet physics system behind bs::PhysicsSystem, and its state.
#include "platform/backends/BackendGuard.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace bs::backend {

/// The engine's PhysicsSystem on Bullet (PhysicsSystem.cpp; the calls a Rigidbody makes on its
/// body are in Rigidbody.cpp). Registered in platform/backends/Backends.cpp.
class PhysicsSystem final : public bs::PhysicsSystem {
  public:
    static std::unique_ptr<PhysicsSystem> Make(World& world, const WorldConfig& config);
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void FixedStep(float dt) override;
    void SceneUnloading() override;
    void SceneCleared() override;
    void Shutdown() override;

    bool Raycast(Vec3 from, Vec3 dir, float maxDist, RaycastHit& hit) const override;
    void OverlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out) const override;
    int worldGeneration() const override;
    int bodyCount() const override;
    int collisionObjectCount() const override;
    ContactTests contactTests() const override;

    void AddCollider(Collider& c) override;
    void RemoveCollider(Collider& c) override;
    void RefreshCollider(Collider& c) override;
    Rigidbody* AttachedBody(const Collider& c) const override;
    void AddBody(Rigidbody& b) override;
    void RemoveBody(Rigidbody& b) override;

    void BodySettingChanged(Rigidbody& rb, BodySetting setting) override;
    Vec3 BodyVelocity(const Rigidbody& rb) const override;
    void SetBodyVelocity(Rigidbody& rb, Vec3 v) override;
    Vec3 BodyAngularVelocity(const Rigidbody& rb) const override;
    void SetBodyAngularVelocity(Rigidbody& rb, Vec3 w) override;
    void AddBodyForce(Rigidbody& rb, Vec3 force, ForceMode mode) override;
    void AddBodyTorque(Rigidbody& rb, Vec3 torque, ForceMode mode) override;
    void BodyPlaced(Rigidbody& rb) override;
    Vec3 BodyPosition(const Rigidbody& rb) const override;
    Vec3 BodyCenterOfMass(const Rigidbody& rb) const override;
    bool BodySleeping(const Rigidbody& rb) const override;
    void WakeBody(Rigidbody& rb) override;

    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// Broadphase groups. Static geometry and kinematic bodies only need to meet dynamic bodies and
// triggers; triggers meet everything (the report rule is applied after the broadphase).
enum : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupTrigger = 8,
    kGroupAll = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger,
};

inline btVector3 ToBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

struct PhysicsBody;

// What a collision object's user pointer points at: a collider on its own or a body.
struct PhysicsOwner {
    PhysicsCollider* collider = nullptr;
    PhysicsBody* body = nullptr;
    // Renewed (to a number never handed out before) whenever its collision object enters the
    // broadphase, its shape changes in place or this system places it somewhere else: a contact
    // test made for it before then no longer holds.
    uint64_t revision = 0;
};

// One cache line at its head holds all that is looked at for every collider at every step (its
// trigger flag against the component's) and for every collider on its own (FollowObject): most
// of them stand still, and the look is all they cost.
struct alignas(64) PhysicsCollider {
    Collider* owner = nullptr;
    const SceneObject* gameObject = nullptr;  // the owner's (a component never changes object)
    bool trigger = false;
    // Can move: part of a body, or static geometry its object's code has moved since.
    bool mobile = false;
    // The object's placement serial when this last caught up with it (kNotFollowed: look again).
    uint32_t followedSerial = kNotFollowed;
    static constexpr uint32_t kNotFollowed = ~0u;
    Vec3 shapeScale{1};
    // Placement last handed to Bullet (as read from the object).
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};

    Vec3 center{0};  // scaled shape offset in the object frame
    Ref<Collider> ref;
    // Never reused, so a collider switched off and on again begins its contacts afresh.
    uint32_t id = 0;
    // In the Bullet world; a collider switched on waits for the next step (or query) so that code
    // adding it may still set its fields.
    bool attached = false;
    // Part of this body's compound shape (non-trigger colliders under a body) or on its own.
    PhysicsBody* body = nullptr;
    int childIndex = -1;
    // A trigger on its own that sits at or under a body moves with it (and never reports that
    // body's own colliders).
    PhysicsBody* carrier = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;  // only when on its own
    PhysicsOwner userData;
    ColliderShape built;  // what `shape` was made from (its local scaling is relative to this)
    float volume = 0;
    int listIndex = -1;  // in Impl::loose
    int allIndex = -1;   // in Impl::colliders
    int awakeIndex = -1;  // in Impl::awake (on its own and moved by code lately)
    uint64_t movedStep = 0;  // the step (Impl::steps) in which code last moved it
};

struct PhysicsBody {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<PhysicsCollider*> members;
    PhysicsOwner userData;
    // Triggers on their own that this body carries (see PhysicsCollider::carrier).
    int carried = 0;
    // Centre of mass in the object's frame.
    Vec3 com{0};
    bool inWorld = false;
    // The settings last given to Bullet, compared with the component's fields each step.
    bool kinematic = false;
    bool gravity = true;
    float mass = 1;
    float drag = -1, angularDrag = -1;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // The object's placement after the last write-back; a difference means code moved it.
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    // The object's placement serial as of lastPosition and lastRotation (kNotPlaced: look again).
    uint32_t placedSerial = kNotPlaced;
    static constexpr uint32_t kNotPlaced = ~0u;
    int listIndex = -1;  // in Impl::bodies
};

struct PhysicsSystem::Impl {
    World* world = nullptr;
    PhysicsSystem* self = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btSphereShape> emptyShape;  // stands in for a body with no colliders
    int generation = 0;
    // Between a scene's SceneUnloading and the next SceneCleared: its objects are being torn
    // down from a world already gone.
    bool unloading = false;
    uint32_t nextId = 1;
    Vec3 appliedGravity{0, -9.81f, 0};

    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<std::unique_ptr<PhysicsCollider>> colliders;
    // Colliders that are collision objects of their own: static geometry and triggers.
    std::vector<PhysicsCollider*> loose;
    std::vector<PhysicsCollider*> pending;
    // Colliders on their own that code moved within the last kSettleSteps steps. They are awake,
    // so that Bullet's own box passes (two a step) keep them among the broadphase's moving leaves;
    // each goes back to sleep, and so among the still leaves, once it has stood that long.
    std::vector<PhysicsCollider*> awake;
    static constexpr uint64_t kSettleSteps = 25;
    uint64_t steps = 0;  // fixed steps taken

    struct Pair {
        uint64_t key;
        Ref<Collider> a, b;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    std::vector<Pair> current, previous, began;

    // Contact tests already made, by broadphase pair: a trigger and what it overlaps often both
    // stand still for many steps, and the same two shapes in the same places touch in the same
    // pieces again. An entry holds while both objects keep the revisions it was made with.
    struct PairTest {
        uint64_t revisionA = 0, revisionB = 0;
        btTransform a, b;
        std::vector<std::pair<int, int>> hits;
    };
    std::unordered_map<uint64_t, PairTest> pairTests;
    int64_t shortcutTests = 0, libraryTests = 0;  // see PhysicsSystem::contactTests
    uint64_t lastRevision = 0;
    void Renew(PhysicsOwner& owner) { owner.revision = ++lastRevision; }
    /// The touching (compound child) pieces of two objects, from the cache or a new test.
    const std::vector<std::pair<int, int>>& TestPair(const btBroadphasePair& pair, btCollisionObject* oa,
                                                     const PhysicsOwner& ua, btCollisionObject* ob,
                                                     const PhysicsOwner& ub);

    void MakeWorld();
    void DropWorld();

    Rigidbody* BodyFor(const Collider& c) const;
    void BuildShape(PhysicsCollider& pc, bool convex);
    void AddLoose(PhysicsCollider& pc);
    void RemoveLoose(PhysicsCollider& pc);
    void RebuildBody(PhysicsBody& b);
    void ApplyBodySettings(PhysicsBody& b, bool force);
    void PlaceBody(PhysicsBody& b, bool teleport);
    /// Notes that the body's last placement is its object's present one.
    void NotePlaced(PhysicsBody& b);
    void Attach(Collider& c);
    void Detach(Collider& c);

    /// Wakes the dynamic bodies near `object` (it is about to vanish, move or change shape):
    /// a sleeping body would otherwise stay floating where its support was.
    void WakeAround(const btCollisionObject& object);
    /// Removes entry `index` of a list of owned entries carrying their own index (swap with last).
    template <class T>
    static void SwapRemove(std::vector<std::unique_ptr<T>>& list, int T::*indexField, int index) {
        const auto i = static_cast<size_t>(index);
        if (i + 1 != list.size()) {
            list[i] = std::move(list.back());
            (*list[i]).*indexField = index;
        }
        list.pop_back();
    }
    static void SetCarrier(PhysicsCollider& pc, PhysicsBody* body) {
        if (pc.carrier) --pc.carrier->carried;
        pc.carrier = body;
        if (body) ++body->carried;
    }
    /// Follows a new object scale by scaling the shape in place (no new Bullet objects); false
    /// when the shape has to be made again.
    bool Rescale(PhysicsCollider& pc, Vec3 scale);
    // Brings a collider without a body to its object's present scale and placement. False when
    // it had to be rebuilt: it then sits at the end of `loose`, and its old slot holds another.
    bool FollowObject(PhysicsCollider& pc);
    // Most stand still: a collider whose object's placement has not changed since it last caught
    // up with it would find nothing to do in FollowObject.
    static bool UpToDate(const PhysicsCollider& pc) {
        return pc.gameObject->placementSerial() == pc.followedSerial;
    }
    /// Wakes a collider on its own that code moves (see `awake`).
    void WakeMoved(PhysicsCollider& pc);
    void LetSleep(PhysicsCollider& pc);
    /// Lets the awake colliders that stood still for kSettleSteps steps sleep again.
    void SettleMoved();
    void FlushPending();
    void SyncBeforeStep();
    void WriteBack();
    void FindTriggerPairs();
    void Deliver();
};

/// The damping Bullet needs for our drag: each step v /= (1 + drag * dt).
float DampingForDrag(float drag, float dt);

}  // namespace bs::backend
