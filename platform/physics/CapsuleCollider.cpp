/*
 * Builds a capsule's shape in its object's scaled frame and registers its fields for data files.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace bs {

ColliderShape CapsuleCollider::Shape(Vec3 scale) const {
    const Vec3 a = glm::abs(scale);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    // The axis indexes vectors here and in Collider, so an out-of-range direction is clamped: 5
    // becomes 2.
    s.axis = std::clamp(direction, 0, 2);
    s.center = center * scale;
    // The larger of the two cross axes sets the radius: 0.5 along y with scale (2, 1, 3) gives
    // 1.5.
    s.radius = std::abs(radius) * std::max(a[(s.axis + 1) % 3], a[(s.axis + 2) % 3]);
    // A capsule shorter than its two caps is a sphere.
    s.height = std::max(std::abs(height) * a[s.axis], 2 * s.radius);
    return s;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeCommon(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

BS_REGISTER_COMPONENT(CapsuleCollider)

}  // namespace bs
