/*
 * Answers geometric questions about a collider and connects it to the world's physics system.
 * Bounds and triangles both start from the subclass's Shape, which has scale already applied, then
 * add the object's rotation and position. Enabling and disabling hand the collider to the physics
 * system, or do nothing in a world that has none.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace bs {
namespace {

Vec3 AxisVector(int axis) {
    Vec3 v(0);
    v[axis] = 1;
    return v;
}

// The half size of a box that holds the shape, in the object's (scaled) frame.
Vec3 BoxAround(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return s.halfExtents;
        case ColliderShape::Kind::Sphere:
            return Vec3(s.radius);
        case ColliderShape::Kind::Capsule: {
            Vec3 h(s.radius);
            // The half length includes the cap, and the max keeps it from falling below the
            // radius.
            h[s.axis] = std::max(s.height * 0.5f, s.radius);
            return h;
        }
        case ColliderShape::Kind::Mesh:
            break;
    }
    // Treats the mesh as filling a unit cube about its origin, so half the absolute scale encloses
    // it.
    return Vec3(0.5f) * glm::abs(s.meshScale);
}

}  // namespace

PhysicsSystem* Collider::system() const {
    return world().System<PhysicsSystem>();
}

Bounds Collider::WorldBounds() const {
    const SceneObject& o = gameObject();
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const ColliderShape s = Shape(o.lossyScale());
    const Vec3 c = pos + rot * s.center;
    Bounds b{c, c};
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const glm::mat3 r = glm::mat3_cast(rot);
            Vec3 ext(0);
            // Sums how far the three rotated half edges reach along world axis i; glm indexes
            // column first, so r[j][i] is row i of column j. Half extents (1, 1, 1) turned 45
            // degrees about z reach about 1.41 in x and y, and 1 in z.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) ext[i] += std::abs(r[j][i]) * s.halfExtents[j];
            b = {c - ext, c + ext};
            break;
        }
        case ColliderShape::Kind::Sphere:
            b = {c - Vec3(s.radius), c + Vec3(s.radius)};
            break;
        case ColliderShape::Kind::Capsule: {
            // Half the segment between the cap centres; height 2 and radius 0.5 give 0.5. Boxing
            // both ends and widening by the radius encloses the capsule.
            const Vec3 half = rot * AxisVector(s.axis) * std::max(0.0f, s.height * 0.5f - s.radius);
            b = {glm::min(c - half, c + half) - Vec3(s.radius),
                 glm::max(c - half, c + half) + Vec3(s.radius)};
            break;
        }
        case ColliderShape::Kind::Mesh:
            if (s.triangles && !s.triangles->empty()) {
                // Starts from a real corner because c itself may lie outside the mesh. A mesh
                // without triangles keeps the single-point box at c.
                b.min = b.max = c + rot * ((*s.triangles)[0] * s.meshScale);
                for (const Vec3& v : *s.triangles) b.Encapsulate(c + rot * (v * s.meshScale));
            }
            break;
    }
    return b;
}

void Collider::AppendWorldTriangles(std::vector<Vec3>& out) const {
    const SceneObject& o = gameObject();
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const ColliderShape s = Shape(o.lossyScale());
    const Vec3 h = BoxAround(s);
    // Two triangles per face; (u, v) chosen so that u x v points out of the face.
    for (int k = 0; k < 3; ++k) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n = AxisVector(k) * static_cast<float>(sign);
            Vec3 u = AxisVector((k + 1) % 3), v = AxisVector((k + 2) % 3);
            // Swapping u and v reverses their cross product, so the negative face also winds
            // outwards. The half sizes in h carry no sign, so a mirroring scale does not undo
            // this.
            if (sign < 0) std::swap(u, v);
            const Vec3 corner[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int i : order) out.push_back(pos + rot * (s.center + corner[i] * h));
        }
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    PhysicsSystem* ps = system();
    return ps ? ps->AttachedBody(*this) : nullptr;
}

void Collider::Refresh() {
    // Without a backend record there is no shape to rebuild.
    if (PhysicsSystem* ps = system(); ps && state_) ps->RefreshCollider(*this);
}

void Collider::OnEnable() {
    if (PhysicsSystem* ps = system()) ps->AddCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* ps = system()) ps->RemoveCollider(*this);
}

}  // namespace bs
