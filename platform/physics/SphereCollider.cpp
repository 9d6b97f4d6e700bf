/*
 * Builds a sphere's shape in its object's scaled frame and registers its radius.
 */
#include "platform/physics/SphereCollider.h"

namespace bs {

ColliderShape SphereCollider::Shape(Vec3 scale) const {
    const Vec3 a = glm::abs(scale);
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center * scale;
    // Signs are dropped before the largest is taken: radius 0.5 with scale (1, -3, 2) gives 1.5.
    s.radius = std::abs(radius) * std::max(a.x, std::max(a.y, a.z));
    return s;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeCommon(t);
    t.Field("radius", &SphereCollider::radius);
}

BS_REGISTER_COMPONENT(SphereCollider)

}  // namespace bs
