#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/physics/Bounds.h"

namespace bs {

class PhysicsSystem;
class Rigidbody;
namespace backend {
class PhysicsSystem;
struct PhysicsCollider;
}  // namespace backend

/// The solid a collider stands for, measured in its object's frame with the object's world
/// scale already applied (so only the object's world position and rotation remain to apply).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    /// Offset of the shape from the object's origin.
    Vec3 center{0};
    /// Box: half the size on each axis.
    Vec3 halfExtents{0.5f};
    /// Sphere and capsule radius.
    float radius = 0.5f;
    /// Capsule: full length, caps included.
    float height = 2;
    /// Capsule: the axis it lies along (0 = x, 1 = y, 2 = z).
    int axis = 1;
    /// Mesh: triangles (three corners each) of the unit mesh, to be multiplied by `meshScale`.
    const std::vector<Vec3>* triangles = nullptr;
    Vec3 meshScale{1};
};

/// The base of every collider. A collider with no Rigidbody on its object or above it is static
/// geometry that follows its transform; with one it is part of that body. A trigger collider
/// takes no part in collisions and reports "began" contacts instead (see PhysicsSystem).
/// Switched off (or on an inactive object) it takes part in nothing.
class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center{0};
    /// Navigation: this collider's top surfaces are walkable ground.
    bool walkable = false;
    /// Navigation: this collider is cut out of the walkable ground.
    bool navObstacle = false;

    /// The shape in its object's scaled frame (see ColliderShape), for a given world scale.
    virtual ColliderShape Shape(Vec3 scale) const = 0;

    /// The world-space box around the collider.
    Bounds WorldBounds() const;
    /// The collider's surface as world-space triangles (three corners each, counter-clockwise
    /// seen from outside). Spheres and capsules give their bounding box in the object's frame.
    virtual void AppendWorldTriangles(std::vector<Vec3>& out) const;

    /// The body this collider is part of, or nullptr (static geometry or a trigger on its own).
    Rigidbody* attachedRigidbody() const;
    /// Rebuilds the physics shape after size fields changed in code (a change of `isTrigger` or
    /// of the object's scale is picked up by the next step on its own).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

  protected:
    /// Lists the fields every collider shares; each subclass's Describe calls it.
    template <class T>
    static void DescribeCommon(TypeBuilder<T>& t) {
        t.template Field<bool>("isTrigger", &Collider::isTrigger);
        t.template Field<Vec3>("center", &Collider::center);
        t.template Field<bool>("walkable", &Collider::walkable);
        t.template Field<bool>("navObstacle", &Collider::navObstacle);
    }

  private:
    // The physics backend's record of this collider (null while it is not in a physics world).
    friend class backend::PhysicsSystem;
    PhysicsSystem* system() const;
    backend::PhysicsCollider* state_ = nullptr;
};

}  // namespace bs
