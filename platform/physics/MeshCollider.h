#pragma once
#include "platform/physics/Collider.h"
#include "platform/render/Primitive.h"

namespace bs {

/// One of the built-in meshes, sized by the object's scale. On a rigid body it acts as the
/// mesh's convex hull; as static geometry it is the exact triangle surface.
class MeshCollider : public Collider {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;

    ColliderShape Shape(Vec3 scale) const override;
    void AppendWorldTriangles(std::vector<Vec3>& out) const override;
    static void Describe(TypeBuilder<MeshCollider>& t);
};

}  // namespace bs
