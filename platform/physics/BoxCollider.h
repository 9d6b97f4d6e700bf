/*
 * Declares the box collider, whose full edge lengths are stored before scaling.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace bs {

class BoxCollider : public Collider {
  public:
    Vec3 size{1};

    ColliderShape Shape(Vec3 scale) const override;
    static void Describe(TypeBuilder<BoxCollider>& t);
};

}  // namespace bs
