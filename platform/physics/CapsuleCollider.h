#pragma once
#include "platform/physics/Collider.h"

namespace bs {

/// A capsule along one of its object's axes; `height` includes both caps.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    /// 0 = x, 1 = y, 2 = z.
    int direction = 1;

    ColliderShape Shape(Vec3 scale) const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace bs
