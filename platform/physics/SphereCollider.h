#pragma once
#include "platform/physics/Collider.h"

namespace bs {

/// A sphere; under a non-uniform scale the largest axis sets its radius.
class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    ColliderShape Shape(Vec3 scale) const override;
    static void Describe(TypeBuilder<SphereCollider>& t);
};

}  // namespace bs
