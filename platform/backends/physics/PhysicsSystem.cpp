#include "platform/backends/BackendGuard.h"

#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backends/physics/PhysicsInternal.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs::backend {
namespace {

// Whether either side of a broadphase pair is a trigger, told by the proxies' groups alone (a
// trigger, and only a trigger, enters the broadphase in kGroupTrigger, and goes as a whole when
// it stops being one): no look at the collision objects themselves.
bool HasTrigger(const btBroadphasePair& pair) {
    return ((pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup) & kGroupTrigger) != 0;
}

// Trigger pairs are found after the step by our own pass, so the step's narrowphase skips them.
void SkipTriggersNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    if (HasTrigger(pair)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

float ShapeVolume(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ColliderShape::Kind::Sphere:
            return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
        case ColliderShape::Kind::Capsule:
            return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius +
                   kPi * s.radius * s.radius * std::max(0.0f, s.height - 2 * s.radius);
        case ColliderShape::Kind::Mesh:
            break;
    }
    Vec3 a = glm::abs(s.meshScale);
    return a.x * a.y * a.z;
}

// Makes and tests every (compound child) pair between two objects, listing those that touch.
struct PairCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* a = nullptr;
    // Child index pairs already seen in this test (few; a small linear list).
    std::vector<std::pair<int, int>>* hits = nullptr;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper*, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool aFirst = w0->getCollisionObject() == a;
        std::pair<int, int> h{aFirst ? index0 : index1, aFirst ? index1 : index0};
        if (std::find(hits->begin(), hits->end(), h) == hits->end()) hits->push_back(h);
        return 0;
    }
};

// The bits in which two vectors' x, y and z differ (zero when they are the same), without a call.
uint64_t BitsApart(const btVector3& a, const btVector3& b) {
    static_assert(sizeof(btScalar) == 4);
    uint64_t a01, b01;
    uint32_t a2, b2;
    std::memcpy(&a01, &a.x(), 8);
    std::memcpy(&b01, &b.x(), 8);
    std::memcpy(&a2, &a.z(), 4);
    std::memcpy(&b2, &b.z(), 4);
    return (a01 ^ b01) | (a2 ^ b2);
}
bool SameBits(const btTransform& a, const btTransform& b) {
    return (BitsApart(a.getOrigin(), b.getOrigin()) | BitsApart(a.getBasis()[0], b.getBasis()[0]) |
            BitsApart(a.getBasis()[1], b.getBasis()[1]) | BitsApart(a.getBasis()[2], b.getBasis()[2])) == 0;
}

// A box, a sphere or a capsule as a (possibly flat or thin) box grown by a radius: a box has no
// radius, a sphere no box, a capsule a box of no width along its axis. Each holds the shape
// Bullet tests (a Bullet box is rounded inside its full extents).
struct RoundedBox {
    btVector3 centre;
    btMatrix3x3 axes;  // columns: the box's own axes in the world
    btVector3 half;
    btScalar radius = 0;
};

bool AsRoundedBox(const btCollisionShape& shape, const btTransform& t, RoundedBox& out) {
    out.centre = t.getOrigin();
    out.axes = t.getBasis();
    out.half.setZero();
    out.radius = 0;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out.radius = static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            out.half[capsule.getUpAxis()] = capsule.getHalfHeight();
            out.radius = capsule.getRadius();
            return true;
        }
        default:
            return false;
    }
}

btVector3 ClosestInBox(const RoundedBox& b, const btVector3& p) {
    const btVector3 d = p - b.centre;
    const btVector3 local(b.axes.tdotx(d), b.axes.tdoty(d), b.axes.tdotz(d));
    const btVector3 clamped(btClamped(local.x(), -b.half.x(), b.half.x()),
                            btClamped(local.y(), -b.half.y(), b.half.y()),
                            btClamped(local.z(), -b.half.z(), b.half.z()));
    return b.centre + b.axes * clamped;
}

// True when the two shapes lie apart by more than `slack` along some direction; false says
// nothing. The nearest points of the two boxes are sought by stepping from one box to the other
// a few times: shapes with two points of their boxes that close (radii and slack included) are
// not apart, and for the others the line between the points soon shows the gap; should it not,
// the boxes' own axes and their cross products are tried (for two boxes, the full set of
// separating axes).
bool ClearlyApart(const RoundedBox& a, const RoundedBox& b, btScalar slack) {
    auto apart = [&](btVector3 n) {
        const btScalar len2 = n.length2();
        if (len2 < btScalar(1e-12)) return false;
        n /= btSqrt(len2);
        btScalar reach = a.radius + b.radius;
        for (int i = 0; i < 3; ++i)
            reach += a.half[i] * btFabs(a.axes.getColumn(i).dot(n)) +
                     b.half[i] * btFabs(b.axes.getColumn(i).dot(n));
        return btFabs(n.dot(b.centre - a.centre)) - reach > slack;
    };
    const btScalar reach = a.radius + b.radius + slack;
    btVector3 onA = ClosestInBox(a, b.centre);
    for (int step = 0; step < 5; ++step) {
        const btVector3 onB = ClosestInBox(b, onA);
        if ((onB - onA).length2() <= reach * reach) return false;
        if (apart(onB - onA)) return true;
        onA = ClosestInBox(a, onB);
    }
    for (int i = 0; i < 3; ++i)
        if (apart(a.axes.getColumn(i)) || apart(b.axes.getColumn(i))) return true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (apart(a.axes.getColumn(i).cross(b.axes.getColumn(j)))) return true;
    return false;
}

// The shape Bullet tests at the least, for telling that two shapes touch: a box as its extents
// inside the margin grown by the margin, wholly inside the box as Bullet sees it in every test
// (some test the full box, some the rounded one); spheres and capsules as they are.
bool AsInnerRoundedBox(const btCollisionShape& shape, const btTransform& t, RoundedBox& out) {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return AsRoundedBox(shape, t, out);
    const auto& box = static_cast<const btBoxShape&>(shape);
    out.centre = t.getOrigin();
    out.axes = t.getBasis();
    out.half = box.getHalfExtentsWithoutMargin();
    out.radius = box.getMargin();
    return out.half.x() >= 0 && out.half.y() >= 0 && out.half.z() >= 0;
}

// True when the two shapes overlap by more than `slack` (each holds a ball about a point of its
// core, and the two balls overlap by that much); false says nothing. The points are sought as in
// ClearlyApart, stepping from one core to the other.
bool ClearlyTouching(const RoundedBox& a, const RoundedBox& b, btScalar slack) {
    const btScalar reach = a.radius + b.radius - slack;
    if (reach <= 0) return false;
    btVector3 onA = ClosestInBox(a, b.centre);
    for (int step = 0; step < 5; ++step) {
        const btVector3 onB = ClosestInBox(b, onA);
        if ((onB - onA).length2() < reach * reach) return true;
        onA = ClosestInBox(a, onB);
    }
    return false;
}

// The same for two objects, a compound one (made of such shapes) apart when all its pieces are.
bool ClearlyApart(const btCollisionShape& sa, const btTransform& ta, const btCollisionShape& sb,
                  const btTransform& tb, btScalar slack) {
    if (sa.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(sa);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            if (!ClearlyApart(*compound.getChildShape(i), ta * compound.getChildTransform(i), sb, tb, slack))
                return false;
        return true;
    }
    if (sb.isCompound()) return ClearlyApart(sb, tb, sa, ta, slack);
    RoundedBox a, b;
    return AsRoundedBox(sa, ta, a) && AsRoundedBox(sb, tb, b) && ClearlyApart(a, b, slack);
}

// One piece of an object for TouchingPieces: its shape as both forms and its child index as
// Bullet's contact tests number it (-1 for an object that is not compound).
struct Piece {
    RoundedBox outer, inner;
    int index = -1;
};

// Lists up to `room` pieces of an object; false when some piece is no box, sphere or capsule or
// there are more of them.
bool PiecesOf(const btCollisionShape& shape, const btTransform& t, Piece* out, int room, int& count) {
    count = 0;
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int n = compound.getNumChildShapes();
        if (n > room) return false;
        for (int i = 0; i < n; ++i) {
            const btCollisionShape& child = *compound.getChildShape(i);
            const btTransform ct = t * compound.getChildTransform(i);
            if (!AsRoundedBox(child, ct, out[i].outer) || !AsInnerRoundedBox(child, ct, out[i].inner)) return false;
            out[i].index = i;
        }
        count = n;
        return true;
    }
    if (!AsRoundedBox(shape, t, out[0].outer) || !AsInnerRoundedBox(shape, t, out[0].inner)) return false;
    out[0].index = -1;
    count = 1;
    return true;
}

// The touching (child index) pairs of two objects made of boxes, spheres and capsules, worked
// out without Bullet when every pair of their pieces lies clearly apart or clearly overlaps:
// Bullet finds the very same pairs then (a contact at no distance for each overlapping pair, none
// for the others). False, with `hits` left empty, when some pair is too close to call or some
// piece is of another kind: Bullet's own test decides then.
bool TouchingPieces(const btCollisionShape& sa, const btTransform& ta, const btCollisionShape& sb,
                    const btTransform& tb, btScalar apartSlack, btScalar touchSlack,
                    std::vector<std::pair<int, int>>& hits) {
    constexpr int kRoom = 8;
    Piece a[kRoom], b[kRoom];
    int na = 0, nb = 0;
    if (sa.isCompound() && sb.isCompound()) return false;
    if (!PiecesOf(sa, ta, a, kRoom, na) || !PiecesOf(sb, tb, b, kRoom, nb)) return false;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
            if (ClearlyApart(a[i].outer, b[j].outer, apartSlack)) continue;
            if (!ClearlyTouching(a[i].inner, b[j].inner, touchSlack)) {
                hits.clear();
                return false;
            }
            hits.emplace_back(a[i].index, b[j].index);
        }
    return true;
}

// The touching (child index) pairs of two objects, when they can be told without Bullet's own
// contact test: false, with `hits` left empty, when that test has to decide.
bool DecidedWithoutBullet(const btCollisionObject& oa, const btTransform& ta, const btCollisionObject& ob,
                          const btTransform& tb, std::vector<std::pair<int, int>>& hits) {
    const btCollisionShape& sa = *oa.getCollisionShape();
    const btCollisionShape& sb = *ob.getCollisionShape();
    // Shapes whose boxes (margins included) are clearly apart cannot touch; the broadphase keeps
    // pairs whose padded boxes met, most of them never closer than that.
    btVector3 loA, hiA, loB, hiB;
    sa.getAabb(ta, loA, hiA);
    sb.getAabb(tb, loB, hiB);
    const btScalar slack = 1e-3f;
    const btVector3 pad(slack, slack, slack);
    if (!TestAabbAgainstAabb2(loA - pad, hiA + pad, loB, hiB)) return true;
    // Nor can boxes, spheres and capsules that lie clearly apart along some other direction (the
    // boxes of upright capsules and boxes turned on the ground often meet where they do not).
    if (ClearlyApart(sa, ta, sb, tb, slack)) return true;
    // Pieces that clearly overlap touch: by far more than Bullet's own sums could ever miss.
    const btScalar touchSlack = 1e-2f;
    return TouchingPieces(sa, ta, sb, tb, slack, touchSlack, hits);
}

PhysicsCollider* ColliderOf(const PhysicsOwner& owner, int childIndex) {
    if (owner.collider) return owner.collider;
    if (!owner.body) return nullptr;
    auto& m = owner.body->members;
    if (m.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(m.size())) return m.size() == 1 ? m[0] : nullptr;
    return m[static_cast<size_t>(childIndex)];
}

}  // namespace

float DampingForDrag(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// --- the Bullet world ------------------------------------------------------------------------

namespace {

// A collision configuration (its memory pools are megabytes, every page of them written when it
// is made) and its dispatcher, as a system left them when it went: no manifolds, every pool entry
// free again. The systems made next on the same thread take them up in turn; each is held by one
// system at a time, so worlds alive side by side on a thread never share one.
struct CollisionKit {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
};
struct SpareKits {
    std::vector<CollisionKit> kits;
    ~SpareKits();
};
// Set once this thread's spares are gone (at its exit): a system torn down later frees its own.
thread_local bool spareKitsGone = false;
SpareKits::~SpareKits() {
    spareKitsGone = true;
}
thread_local SpareKits spareKits;

}  // namespace

void PhysicsSystem::Impl::MakeWorld() {
    // The configuration's memory pools serve world after world, and system after system.
    if (!config) {
        if (!spareKitsGone && !spareKits.kits.empty()) {
            config = std::move(spareKits.kits.back().config);
            dispatcher = std::move(spareKits.kits.back().dispatcher);
            spareKits.kits.pop_back();
        } else {
            config = std::make_unique<btDefaultCollisionConfiguration>();
            dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
            dispatcher->setNearCallback(SkipTriggersNearCallback);
        }
    }
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                         config.get());
    // Most objects stand still: static geometry and triggers sleep (see AddLoose), and Bullet
    // works out boxes only for what is awake; those that code moves wake for a while (WakeMoved).
    dynamics->setForceUpdateAllAabbs(false);
    dynamics->setGravity(ToBt(self->gravity));
    appliedGravity = self->gravity;
    if (!emptyShape) emptyShape = std::make_unique<btSphereShape>(0.01f);
    previous.clear();
    current.clear();
    began.clear();
    pairTests.clear();  // a new broadphase numbers its proxies afresh
}

void PhysicsSystem::Impl::DropWorld() {
    if (dynamics) {
        // The broadphase pairs go first, last to first: removing an object looks through every
        // pair for its own, so removing objects one by one from a crowded world costs objects
        // times pairs (5,000 triggers on one object took minutes and held 12.5 million pairs).
        // The cache finds each pair by its hash and drops the last one without moving any other,
        // so this is linear, and the objects then leave a world without pairs.
        btOverlappingPairCache* cache = broadphase->getOverlappingPairCache();
        const btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        for (int i = pairs.size() - 1; i >= 0; --i)
            cache->removeOverlappingPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1, dispatcher.get());
        for (int i = dynamics->getNumCollisionObjects() - 1; i >= 0; --i)
            dynamics->removeCollisionObject(dynamics->getCollisionObjectArray()[i]);
    }
    for (auto& b : bodies) b->inWorld = false;
    for (PhysicsCollider* pc : awake) pc->awakeIndex = -1;
    awake.clear();
    dynamics.reset();
    solver.reset();
    broadphase.reset();
}

void PhysicsSystem::Impl::WakeAround(const btCollisionObject& object) {
    if (!dynamics || !object.getBroadphaseHandle()) return;
    // Only dynamic bodies wake, and a world often holds none: nothing to look for then.
    if (std::none_of(bodies.begin(), bodies.end(), [](const std::unique_ptr<PhysicsBody>& b) {
            return b->inWorld && !b->body->isStaticOrKinematicObject();
        }))
        return;
    struct Wake : btBroadphaseAabbCallback {
        const btCollisionObject* self = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o != self && !o->isStaticOrKinematicObject()) o->activate(true);
            return true;
        }
    } wake;
    wake.self = &object;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 margin(0.1f, 0.1f, 0.1f);
    broadphase->aabbTest(lo - margin, hi + margin, wake);
}

// --- lookups ---------------------------------------------------------------------------------

Rigidbody* PhysicsSystem::Impl::BodyFor(const Collider& c) const {
    for (const SceneObject* o = &c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->body_) return rb;
    return nullptr;
}

// --- shapes ----------------------------------------------------------------------------------

void PhysicsSystem::Impl::BuildShape(PhysicsCollider& pc, bool convex) {
    const Collider& c = *pc.owner;
    pc.shapeScale = c.gameObject().lossyScale();
    const ColliderShape s = c.Shape(pc.shapeScale);
    pc.built = s;
    pc.center = s.center;
    pc.volume = ShapeVolume(s);
    pc.mesh.reset();
    constexpr float kMin = 0.001f;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            pc.shape = std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(kMin))));
            break;
        case ColliderShape::Kind::Sphere:
            pc.shape = std::make_unique<btSphereShape>(std::max(s.radius, kMin));
            break;
        case ColliderShape::Kind::Capsule: {
            const float r = std::max(s.radius, kMin);
            const float h = std::max(0.0f, s.height - 2 * r);
            if (s.axis == 0)
                pc.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (s.axis == 2)
                pc.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                pc.shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            const std::vector<Vec3>& tris = *s.triangles;
            if (convex || tris.size() < 3) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& v : tris) hull->addPoint(ToBt(v * s.meshScale), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.01f);
                pc.shape = std::move(hull);
            } else {
                pc.mesh = std::make_unique<btTriangleMesh>();
                for (size_t i = 0; i + 2 < tris.size(); i += 3)
                    pc.mesh->addTriangle(ToBt(tris[i] * s.meshScale), ToBt(tris[i + 1] * s.meshScale),
                                         ToBt(tris[i + 2] * s.meshScale));
                pc.shape = std::make_unique<btBvhTriangleMeshShape>(pc.mesh.get(), true);
            }
            break;
        }
    }
}

bool PhysicsSystem::Impl::Rescale(PhysicsCollider& pc, Vec3 scale) {
    const ColliderShape s = pc.owner->Shape(scale);
    const ColliderShape& b = pc.built;
    if (s.kind != b.kind || pc.mesh) return false;  // a triangle mesh would rebuild its tree anyway
    auto ratio = [](float now, float then) { return then > 1e-6f ? now / then : -1.0f; };
    btVector3 scaling;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            scaling =
                btVector3(ratio(s.halfExtents.x, b.halfExtents.x), ratio(s.halfExtents.y, b.halfExtents.y),
                          ratio(s.halfExtents.z, b.halfExtents.z));
            break;
        case ColliderShape::Kind::Sphere: {
            const float k = ratio(s.radius, b.radius);
            scaling = btVector3(k, k, k);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            const Vec3 now = glm::abs(s.meshScale), then = glm::abs(b.meshScale);
            // A mirroring change turns the hull inside out: make it again.
            if (glm::sign(s.meshScale) != glm::sign(b.meshScale)) return false;
            scaling = btVector3(ratio(now.x, then.x), ratio(now.y, then.y), ratio(now.z, then.z));
            break;
        }
        case ColliderShape::Kind::Capsule:
            return false;
    }
    if (scaling.x() <= 0 || scaling.y() <= 0 || scaling.z() <= 0) return false;
    pc.shape->setLocalScaling(scaling);
    Renew(pc.userData);
    pc.shapeScale = scale;
    pc.center = s.center;
    pc.volume = ShapeVolume(s);
    return true;
}

// --- colliders on their own ------------------------------------------------------------------

void PhysicsSystem::Impl::AddLoose(PhysicsCollider& pc) {
    BuildShape(pc, pc.trigger);
    pc.object = std::make_unique<btCollisionObject>();
    pc.object->setCollisionShape(pc.shape.get());
    pc.userData = PhysicsOwner{&pc, nullptr};
    Renew(pc.userData);
    pc.object->setUserPointer(&pc.userData);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (pc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    pc.object->setCollisionFlags(flags);
    // Asleep, as Bullet leaves its own static bodies: its box passes skip it, and its broadphase
    // moves it among the still leaves.
    pc.object->setActivationState(ISLAND_SLEEPING);
    const SceneObject& o = pc.owner->gameObject();
    pc.lastPosition = o.position();
    pc.lastRotation = o.rotation();
    pc.followedSerial = PhysicsCollider::kNotFollowed;
    pc.object->setWorldTransform(
        btTransform(ToBt(pc.lastRotation), ToBt(pc.lastPosition + pc.lastRotation * pc.center)));
    // A trigger under a body moves with it.
    Rigidbody* carrier = pc.trigger ? BodyFor(*pc.owner) : nullptr;
    SetCarrier(pc, carrier ? carrier->body_ : nullptr);
    pc.mobile = pc.carrier != nullptr;
    if (pc.trigger)
        dynamics->addCollisionObject(pc.object.get(), kGroupTrigger, kGroupAll);
    else
        dynamics->addCollisionObject(pc.object.get(), kGroupStatic, kGroupDynamic | kGroupTrigger);
    // The box Bullet's own pass would give it (grown by the contact threshold, which adding leaves
    // out), so that bodies meet it at the same distance as everything else.
    dynamics->updateSingleAabb(pc.object.get());
    pc.listIndex = static_cast<int>(loose.size());
    loose.push_back(&pc);
}

void PhysicsSystem::Impl::RemoveLoose(PhysicsCollider& pc) {
    if (pc.object && dynamics) {
        if (!pc.trigger) WakeAround(*pc.object);
        dynamics->removeCollisionObject(pc.object.get());
    }
    SetCarrier(pc, nullptr);
    LetSleep(pc);
    pc.object.reset();
    if (pc.listIndex >= 0) {
        PhysicsCollider* last = loose.back();
        loose[static_cast<size_t>(pc.listIndex)] = last;
        last->listIndex = pc.listIndex;
        loose.pop_back();
        pc.listIndex = -1;
    }
}

void PhysicsSystem::Impl::WakeMoved(PhysicsCollider& pc) {
    pc.movedStep = steps;
    if (pc.awakeIndex >= 0) return;
    pc.object->setActivationState(ACTIVE_TAG);
    pc.awakeIndex = static_cast<int>(awake.size());
    awake.push_back(&pc);
}

void PhysicsSystem::Impl::LetSleep(PhysicsCollider& pc) {
    if (pc.awakeIndex < 0) return;
    if (pc.object) pc.object->setActivationState(ISLAND_SLEEPING);
    PhysicsCollider* last = awake.back();
    awake[static_cast<size_t>(pc.awakeIndex)] = last;
    last->awakeIndex = pc.awakeIndex;
    awake.pop_back();
    pc.awakeIndex = -1;
}

void PhysicsSystem::Impl::SettleMoved() {
    for (size_t i = awake.size(); i-- > 0;)
        if (steps - awake[i]->movedStep >= kSettleSteps) LetSleep(*awake[i]);
}

// --- bodies ----------------------------------------------------------------------------------

void PhysicsSystem::Impl::ApplyBodySettings(PhysicsBody& b, bool force) {
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.body;
    if (force || rb.isKinematic != b.kinematic || rb.mass != b.mass) {
        b.placedSerial = PhysicsBody::kNotPlaced;  // Bullet moved it while it was dynamic
        b.kinematic = rb.isKinematic;
        b.mass = rb.mass;
        if (b.kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            const float m = std::max(b.mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            body.getCollisionShape()->calculateLocalInertia(m, inertia);
            body.setMassProps(m, inertia);
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.updateInertiaTensor();
        force = true;
    }
    if (force || rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        if (b.gravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(ToBt(appliedGravity));
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        body.activate(true);
    }
    if (force || rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        auto free = [&](RigidbodyConstraints axis) { return HasAll(b.constraints, axis) ? 0.0f : 1.0f; };
        body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                       free(RigidbodyConstraints::FreezePositionY),
                                       free(RigidbodyConstraints::FreezePositionZ)));
        body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                        free(RigidbodyConstraints::FreezeRotationY),
                                        free(RigidbodyConstraints::FreezeRotationZ)));
        // A newly frozen axis stops at once.
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
    if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        const float dt = world->time.fixedDeltaTime;
        body.setDamping(DampingForDrag(b.drag, dt), DampingForDrag(b.angularDrag, dt));
    }
}

void PhysicsSystem::Impl::PlaceBody(PhysicsBody& b, bool teleport) {
    const SceneObject& o = b.owner->gameObject();
    b.lastPosition = o.position();
    b.lastRotation = o.rotation();
    const btTransform t(ToBt(b.lastRotation), ToBt(b.lastPosition + b.lastRotation * b.com));
    if (!SameBits(t, b.body->getWorldTransform())) Renew(b.userData);
    if (teleport) {
        b.body->setCenterOfMassTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.body->activate(true);
    } else {
        // Kinematic: Bullet derives the body's velocity from the move since the last step.
        b.body->setWorldTransform(t);
    }
    NotePlaced(b);
}

void PhysicsSystem::Impl::NotePlaced(PhysicsBody& b) {
    // Unless the placement is not a number somewhere (never equal to itself: a dynamic body is
    // then placed again every step).
    const bool numbers = b.lastPosition == b.lastPosition && b.lastRotation == b.lastRotation;
    b.placedSerial = numbers ? b.owner->gameObject().placementSerial() : PhysicsBody::kNotPlaced;
}

void PhysicsSystem::Impl::RebuildBody(PhysicsBody& b) {
    Renew(b.userData);
    if (b.inWorld) {
        WakeAround(*b.body);
        dynamics->removeRigidBody(b.body.get());
    }
    b.inWorld = false;
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);

    const SceneObject& o = b.owner->gameObject();
    const Vec3 bodyPos = o.position();
    const Quat inv = glm::inverse(o.rotation());
    // Members' placements in the body's frame; the centre of mass is their volume-weighted middle.
    Vec3 weighted(0), plain(0);
    float volume = 0;
    for (PhysicsCollider* m : b.members) {
        const SceneObject& mo = m->owner->gameObject();
        const Quat rel = inv * mo.rotation();
        const Vec3 p = inv * (mo.position() - bodyPos) + rel * m->center;
        weighted += p * m->volume;
        plain += p;
        volume += m->volume;
    }
    b.com = b.members.empty() ? Vec3(0)
            : volume > 0      ? weighted / volume
                              : plain / static_cast<float>(b.members.size());
    for (size_t i = 0; i < b.members.size(); ++i) {
        PhysicsCollider* m = b.members[i];
        const SceneObject& mo = m->owner->gameObject();
        const Quat rel = inv * mo.rotation();
        const Vec3 p = inv * (mo.position() - bodyPos) + rel * m->center;
        b.compound->addChildShape(btTransform(ToBt(rel), ToBt(p - b.com)), m->shape.get());
        m->childIndex = static_cast<int>(i);
    }
    b.body->setCollisionShape(b.members.empty() ? static_cast<btCollisionShape*>(emptyShape.get())
                                                : b.compound.get());
    ApplyBodySettings(b, true);
    PlaceBody(b, true);
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    int mask = b.kinematic ? (kGroupDynamic | kGroupTrigger) : kGroupAll;
    if (b.members.empty()) mask = 0;
    dynamics->addRigidBody(b.body.get(), group, mask);
    // addRigidBody hands world gravity to every dynamic body; ours may have it switched off.
    if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
}

void PhysicsSystem::Impl::Attach(Collider& c) {
    PhysicsCollider& pc = *c.state_;
    if (unloading) {
        // Left for the next scene's first step, should its object outlive the teardown.
        pc.attached = false;
        if (std::find(pending.begin(), pending.end(), &pc) == pending.end()) pending.push_back(&pc);
        return;
    }
    pc.attached = true;
    Rigidbody* rb = pc.trigger ? nullptr : BodyFor(c);
    if (rb) {
        BuildShape(pc, true);
        pc.body = rb->body_;
        pc.userData = PhysicsOwner{nullptr, pc.body};
        pc.body->members.push_back(&pc);
        RebuildBody(*pc.body);
    } else {
        AddLoose(pc);
    }
}

void PhysicsSystem::Impl::Detach(Collider& c) {
    PhysicsCollider& pc = *c.state_;
    if (!pc.attached) return;
    pc.attached = false;
    if (pc.body) {
        PhysicsBody* b = pc.body;
        std::erase(b->members, &pc);
        pc.body = nullptr;
        pc.childIndex = -1;
        // In a teardown the body waits for the next scene (if it outlives this one).
        if (!unloading) RebuildBody(*b);
    } else {
        RemoveLoose(pc);
    }
}

// --- each step -------------------------------------------------------------------------------

void PhysicsSystem::Impl::FlushPending() {
    if (unloading) return;
    // Attaching may switch nothing on or off, so the list is stable while it runs.
    for (size_t i = 0; i < pending.size(); ++i) {
        PhysicsCollider& pc = *pending[i];
        pc.trigger = pc.owner->isTrigger;
        Attach(*pc.owner);
    }
    pending.clear();
}

void PhysicsSystem::Impl::SyncBeforeStep() {
    // Code often adds a collider and then makes it a trigger.
    for (size_t i = 0; i < colliders.size(); ++i)
        if (colliders[i]->owner->isTrigger != colliders[i]->trigger)
            self->RefreshCollider(*colliders[i]->owner);
    if (self->gravity != appliedGravity) {
        appliedGravity = self->gravity;
        dynamics->setGravity(ToBt(appliedGravity));
        for (auto& b : bodies)
            if (b->gravity && !b->kinematic) {
                b->body->setGravity(ToBt(appliedGravity));
                b->body->activate(true);
            }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& b = *bodies[i];
        Rigidbody& rb = *b.owner;
        if (rb.isKinematic != b.kinematic || rb.mass != b.mass)
            RebuildBody(b);
        else
            ApplyBodySettings(b, false);
        const SceneObject& o = rb.gameObject();
        // Nothing to do while the object stands where it was last placed from or written back
        // to: a dynamic body is placed again only when its object moved, and a kinematic one
        // would be handed the very transform it has (Bullet leaves it where it is put).
        if (o.placementSerial() == b.placedSerial) continue;
        if (b.kinematic)
            PlaceBody(b, false);
        else if (o.position() != b.lastPosition || o.rotation() != b.lastRotation)
            PlaceBody(b, true);
    }
    for (size_t i = 0; i < loose.size(); ++i) {
        PhysicsCollider& pc = *loose[i];
        if (pc.trigger || UpToDate(pc)) continue;  // triggers are placed just before the trigger pass
        if (!FollowObject(pc)) --i;
    }
}

bool PhysicsSystem::Impl::FollowObject(PhysicsCollider& pc) {
    // Solid colliders wake what rests on them when they change; triggers only move.
    const bool solid = !pc.trigger;
    const SceneObject& o = *pc.gameObject;
    const Vec3 scale = o.lossyScale();
    if (scale != pc.shapeScale) {
        if (solid) WakeAround(*pc.object);  // whatever rested on it as it was
        if (Rescale(pc, scale)) {
            // Scaled in place: only its placement and box in the broadphase change.
            pc.lastRotation = Quat(0, 0, 0, 0);  // forces the placement below
        } else {
            // A new size: a new shape (and fresh pairs in the broadphase).
            const bool mobile = pc.mobile;
            RemoveLoose(pc);
            AddLoose(pc);
            pc.mobile = solid || mobile;
            return false;
        }
    }
    const Vec3 p = o.position();
    const Quat r = o.rotation();
    if (p != pc.lastPosition || r != pc.lastRotation) {
        if (solid) WakeAround(*pc.object);  // whatever rested on it at its old place
        pc.lastPosition = p;
        pc.lastRotation = r;
        pc.object->setWorldTransform(btTransform(ToBt(r), ToBt(p + r * pc.center)));
        Renew(pc.userData);
        // Bullet's next box pass gives it its new box.
        WakeMoved(pc);
        if (solid) WakeAround(*pc.object);  // and whatever it now runs into
        pc.mobile = true;
    }
    // Caught up, unless the object's placement is not a number somewhere (never equal to
    // itself, so it is handed on every time).
    if (scale == pc.shapeScale && p == pc.lastPosition && r == pc.lastRotation)
        pc.followedSerial = o.placementSerial();
    return true;
}

void PhysicsSystem::Impl::WriteBack() {
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        if (b.kinematic || !b.body->isActive()) continue;
        const btTransform& t = b.body->getWorldTransform();
        const Quat rot = glm::normalize(FromBt(t.getRotation()));
        SceneObject& o = b.owner->gameObject();
        o.SetPosition(FromBt(t.getOrigin()) - rot * b.com);
        o.SetRotation(rot);
        b.lastPosition = o.position();
        b.lastRotation = o.rotation();
        NotePlaced(b);
    }
}

const std::vector<std::pair<int, int>>& PhysicsSystem::Impl::TestPair(const btBroadphasePair& pair,
                                                                      btCollisionObject* oa,
                                                                      const PhysicsOwner& ua,
                                                                      btCollisionObject* ob,
                                                                      const PhysicsOwner& ub) {
    // Entries of pairs long gone go all at once now and then.
    if (pairTests.size() > 4096) pairTests.clear();
    const auto ida = static_cast<uint32_t>(pair.m_pProxy0->m_uniqueId);
    const auto idb = static_cast<uint32_t>(pair.m_pProxy1->m_uniqueId);
    PairTest& t = pairTests[(static_cast<uint64_t>(ida) << 32) | idb];
    const btTransform& ta = oa->getWorldTransform();
    const btTransform& tb = ob->getWorldTransform();
    if (t.revisionA == ua.revision && t.revisionB == ub.revision && SameBits(t.a, ta) && SameBits(t.b, tb))
        return t.hits;
    t.revisionA = ua.revision;
    t.revisionB = ub.revision;
    t.a = ta;
    t.b = tb;
    t.hits.clear();
    if (self->contactShortcuts && DecidedWithoutBullet(*oa, ta, *ob, tb, t.hits)) {
        ++shortcutTests;
        return t.hits;
    }
    ++libraryTests;
    PairCollector cb;
    cb.a = oa;
    cb.hits = &t.hits;
    cb.m_collisionFilterMask = kGroupAll;
    dynamics->contactPairTest(oa, ob, cb);
    return t.hits;
}

void PhysicsSystem::Impl::FindTriggerPairs() {
    for (size_t i = 0; i < loose.size(); ++i) {
        PhysicsCollider& pc = *loose[i];
        if (!pc.trigger || UpToDate(pc)) continue;
        if (!FollowObject(pc)) --i;
    }
    // The broadphase pairs as of the poses after this step.
    dynamics->updateAabbs();
    dynamics->computeOverlappingPairs();

    current.clear();
    const btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        if (!HasTrigger(pairs[i])) continue;
        auto* oa = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* ob = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        auto* ua = static_cast<PhysicsOwner*>(oa->getUserPointer());
        auto* ub = static_cast<PhysicsOwner*>(ob->getUserPointer());
        const bool mobileA = ua->body || ua->collider->mobile;
        const bool mobileB = ub->body || ub->collider->mobile;
        if (!mobileA && !mobileB) continue;
        // A body's own triggers and colliders do not meet.
        PhysicsBody* bodyA = ua->body ? ua->body : ua->collider->carrier;
        PhysicsBody* bodyB = ub->body ? ub->body : ub->collider->carrier;
        if (bodyA && bodyA == bodyB) continue;
        for (auto [ia, ib] : TestPair(pairs[i], oa, *ua, ob, *ub)) {
            PhysicsCollider* ca = ColliderOf(*ua, ia);
            PhysicsCollider* cb2 = ColliderOf(*ub, ib);
            if (!ca || !cb2) continue;
            const uint64_t lo = std::min(ca->id, cb2->id), hi = std::max(ca->id, cb2->id);
            current.push_back(Pair{(lo << 32) | hi, ca->ref, cb2->ref});
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end(),
                              [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                  current.end());
    began.clear();
    size_t j = 0;
    for (const Pair& p : current) {
        while (j < previous.size() && previous[j].key < p.key) ++j;
        if (j == previous.size() || previous[j].key != p.key) began.push_back(p);
    }
    std::swap(previous, current);
}

namespace {

// OnTrigger(other) to every enabled component of `target`, for as long as both colliders stay
// live and switched on (a handler may switch either off).
void DeliverTo(SceneObject& target, const Ref<Collider>& self, const Ref<Collider>& other) {
    Ref<SceneObject> keep(target);
    const auto& comps = target.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Collider* s = self.Get();
        Collider* o = other.Get();
        if (!keep || !s || !o || !s->isActiveAndEnabled() || !o->isActiveAndEnabled()) return;
        Component* c = comps[i].get();
        if (!c->isActiveAndEnabled()) continue;
        try {
            c->OnTrigger(*o);
        } catch (...) {
            detail::ReportThrow(*c, "OnTrigger");
        }
    }
}

}  // namespace

void PhysicsSystem::Impl::Deliver() {
    // Handlers may add colliders (which clears nothing here) but a scene load is deferred.
    for (size_t i = 0; i < began.size(); ++i) {
        const Pair p = began[i];
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& mine = side == 0 ? p.a : p.b;
            const Ref<Collider>& other = side == 0 ? p.b : p.a;
            Collider* s = mine.Get();
            if (!s || !other || !s->isActiveAndEnabled() || !other->isActiveAndEnabled()) break;
            SceneObject& own = s->gameObject();
            DeliverTo(own, mine, other);
            // The body's object hears about its colliders' contacts as well.
            if (Collider* s2 = mine.Get(); s2 && s2->isActiveAndEnabled())
                if (Rigidbody* rb = s2->attachedRigidbody(); rb && &rb->gameObject() != &own)
                    DeliverTo(rb->gameObject(), mine, other);
        }
    }
}

// --- the subsystem ---------------------------------------------------------------------------

std::unique_ptr<PhysicsSystem> PhysicsSystem::Make(World& world, const WorldConfig&) {
    return std::make_unique<PhysicsSystem>(world);
}

PhysicsSystem::PhysicsSystem(World& world) : bs::PhysicsSystem(world), impl_(std::make_unique<Impl>()) {
    impl_->world = &world;
    impl_->self = this;
    impl_->MakeWorld();
    impl_->generation = 1;
}

PhysicsSystem::~PhysicsSystem() {
    // Components still registered (a world torn down without its scene) let go of us.
    for (auto& b : impl_->bodies) b->owner->body_ = nullptr;
    for (auto& c : impl_->colliders) c->owner->state_ = nullptr;
    impl_->DropWorld();
    // Kept for the next system on this thread (a few at most), unless a manifold outlived the
    // world.
    constexpr size_t kMaxSpareKits = 4;
    if (!spareKitsGone && spareKits.kits.size() < kMaxSpareKits && impl_->dispatcher &&
        impl_->dispatcher->getNumManifolds() == 0)
        spareKits.kits.push_back(CollisionKit{std::move(impl_->config), std::move(impl_->dispatcher)});
    impl_->dispatcher.reset();
    impl_->config.reset();
}

void PhysicsSystem::FixedStep(float dt) {
    Impl& m = *impl_;
    m.FlushPending();
    m.SyncBeforeStep();
    m.dynamics->stepSimulation(dt, 0);
    m.WriteBack();
    m.FindTriggerPairs();
    m.SettleMoved();
    ++m.steps;
    m.Deliver();
}

void PhysicsSystem::SceneUnloading() {
    // The scene's world goes whole; what its objects then take away one by one is only our own
    // bookkeeping. Queries during the teardown see an empty world.
    Impl& m = *impl_;
    m.DropWorld();
    m.MakeWorld();
    for (auto& b : m.bodies) {
        while (b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
        b->body->setCollisionShape(m.emptyShape.get());
    }
    // Colliders keep their places in `loose` (a removed body hands its carried triggers on
    // through it); only their Bullet objects went with the world.
    for (auto& c : m.colliders)
        if (!c->body) c->object.reset();
    m.unloading = true;
}

void PhysicsSystem::SceneCleared() {
    Impl& m = *impl_;
    m.unloading = false;
    m.DropWorld();
    m.MakeWorld();
    ++m.generation;
    // Normally nothing is left after the old scene's teardown; anything that is (kept across
    // loads) goes into the new world.
    for (auto& b : m.bodies) m.RebuildBody(*b);
    for (auto& c : m.colliders)
        if (!c->body) {
            c->object.reset();
            c->listIndex = -1;
        }
    m.loose.clear();
    for (auto& c : m.colliders)
        if (c->attached && !c->body) m.AddLoose(*c);
}

void PhysicsSystem::Shutdown() {}

bool PhysicsSystem::Raycast(Vec3 from, Vec3 dir, float maxDist, RaycastHit& hit) const {
    const float len = glm::length(dir);
    if (len <= 0 || maxDist <= 0) return false;
    impl_->FlushPending();
    const Vec3 to = from + dir / len * maxDist;
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int child = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(ToBt(from), ToBt(to));
    cb.m_collisionFilterGroup = kGroupDynamic;
    cb.m_collisionFilterMask = kGroupDynamic | kGroupStatic | kGroupKinematic;
    impl_->dynamics->rayTest(ToBt(from), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    auto* owner = static_cast<PhysicsOwner*>(cb.m_collisionObject->getUserPointer());
    PhysicsCollider* pc = owner ? ColliderOf(*owner, cb.child) : nullptr;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld);
    hit.distance = glm::length(hit.point - from);
    hit.collider = pc ? pc->owner : nullptr;
    hit.rigidbody = owner && owner->body ? owner->body->owner : nullptr;
    return true;
}

void PhysicsSystem::OverlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out) const {
    out.clear();
    impl_->FlushPending();
    btSphereShape sphere(std::max(radius, 0.001f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    struct Collect : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        std::vector<Collider*>* out = nullptr;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0;
            const bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            auto* owner = static_cast<PhysicsOwner*>(other->getUserPointer());
            if (!owner) return 0;
            PhysicsCollider* pc = ColliderOf(*owner, probeFirst ? index1 : index0);
            if (pc && std::find(out->begin(), out->end(), pc->owner) == out->end()) out->push_back(pc->owner);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    cb.out = &out;
    cb.m_collisionFilterGroup = kGroupDynamic;
    cb.m_collisionFilterMask = kGroupDynamic | kGroupStatic | kGroupKinematic;
    impl_->dynamics->contactTest(&probe, cb);
}

int PhysicsSystem::worldGeneration() const {
    return impl_->generation;
}
int PhysicsSystem::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}
PhysicsSystem::ContactTests PhysicsSystem::contactTests() const {
    return ContactTests{impl_->shortcutTests, impl_->libraryTests};
}
int PhysicsSystem::collisionObjectCount() const {
    impl_->FlushPending();
    return impl_->dynamics->getNumCollisionObjects();
}

// --- registration by the components ----------------------------------------------------------

void PhysicsSystem::AddCollider(Collider& c) {
    if (c.state_) return;
    auto pc = std::make_unique<PhysicsCollider>();
    pc->owner = &c;
    pc->gameObject = &c.gameObject();
    pc->ref = Ref<Collider>(&c);
    pc->id = impl_->nextId++;
    pc->trigger = c.isTrigger;
    c.state_ = pc.get();
    pc->allIndex = static_cast<int>(impl_->colliders.size());
    impl_->pending.push_back(pc.get());
    impl_->colliders.push_back(std::move(pc));
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    if (!c.state_) return;
    impl_->Detach(c);
    PhysicsCollider* pc = c.state_;
    c.state_ = nullptr;
    std::erase(impl_->pending, pc);
    Impl::SwapRemove(impl_->colliders, &PhysicsCollider::allIndex, pc->allIndex);
}

void PhysicsSystem::RefreshCollider(Collider& c) {
    if (!c.state_ || !c.state_->attached) return;
    impl_->Detach(c);
    c.state_->trigger = c.isTrigger;
    impl_->Attach(c);
}

Rigidbody* PhysicsSystem::AttachedBody(const Collider& c) const {
    if (c.state_ && c.state_->body) return c.state_->body->owner;
    return impl_->BodyFor(c);
}

namespace {

// Every registered collider at or under `o`.
template <class Fn>
void ForEachCollider(SceneObject& o, Fn&& fn) {
    for (auto& comp : o.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->isActiveAndEnabled()) fn(*c);
    for (SceneObject* child : o.children()) ForEachCollider(*child, fn);
}

}  // namespace

void PhysicsSystem::AddBody(Rigidbody& rb) {
    if (rb.body_) return;
    Impl& m = *impl_;
    auto b = std::make_unique<PhysicsBody>();
    b->owner = &rb;
    b->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, m.emptyShape.get());
    b->body = std::make_unique<btRigidBody>(info);
    // Gyroscopic terms would turn a body about an axis frozen by its constraints.
    b->body->setFlags(b->body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    b->userData = PhysicsOwner{nullptr, b.get()};
    b->body->setUserPointer(&b->userData);
    b->listIndex = static_cast<int>(m.bodies.size());
    rb.body_ = b.get();
    PhysicsBody& body = *b;
    m.bodies.push_back(std::move(b));
    // Colliders already switched on at or under the body become part of it (unless a nearer
    // body holds them); triggers there now move with it.
    ForEachCollider(rb.gameObject(), [&](Collider& c) {
        if (!c.state_ || !c.state_->attached) return;
        if (c.state_->trigger) {
            c.state_->mobile = true;
            if (m.BodyFor(c) == &rb) Impl::SetCarrier(*c.state_, &body);
            return;
        }
        if (m.BodyFor(c) != &rb || c.state_->body == &body) return;
        m.Detach(c);
        c.state_->attached = true;
        m.BuildShape(*c.state_, true);
        c.state_->body = &body;
        c.state_->userData = PhysicsOwner{nullptr, &body};
        body.members.push_back(c.state_);
    });
    m.RebuildBody(body);
}

void PhysicsSystem::RemoveBody(Rigidbody& rb) {
    if (!rb.body_) return;
    Impl& m = *impl_;
    PhysicsBody* b = rb.body_;
    rb.body_ = nullptr;
    if (b->inWorld && m.dynamics) {
        m.WakeAround(*b->body);
        m.dynamics->removeRigidBody(b->body.get());
    }
    b->inWorld = false;
    std::vector<PhysicsCollider*> former = std::move(b->members);
    for (PhysicsCollider* pc : former) {
        pc->body = nullptr;
        pc->childIndex = -1;
    }
    // Triggers it carried go with the next body up, if any (they stay mobile: they did move).
    for (size_t i = 0; b->carried > 0 && i < m.loose.size(); ++i)
        if (PhysicsCollider* pc = m.loose[i]; pc->carrier == b) {
            Rigidbody* up = m.BodyFor(*pc->owner);
            Impl::SetCarrier(*pc, up ? up->body_ : nullptr);
        }
    Impl::SwapRemove(m.bodies, &PhysicsBody::listIndex, b->listIndex);
    // Its colliders fall back to a body further up, or to static geometry.
    for (PhysicsCollider* pc : former) m.Attach(*pc->owner);
}

}  // namespace bs::backend
