/*
 * Builds the physics shape of a box from its size and centre, both multiplied by the scale passed
 * in.
 */
#include "platform/physics/BoxCollider.h"

namespace bs {

ColliderShape BoxCollider::Shape(Vec3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center * scale;
    // The abs keeps the extents non-negative under a mirroring scale: size 2 at scale -3 gives 3.
    s.halfExtents = glm::abs(size * scale) * 0.5f;
    return s;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCommon(t);
    t.Field("size", &BoxCollider::size);
}

BS_REGISTER_COMPONENT(BoxCollider)

}  // namespace bs
