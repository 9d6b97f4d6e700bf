/*
 * Describes a built-in mesh as a physics shape and emits its actual triangles in world space,
 * replacing the base class's box approximation.
 */
#include "platform/physics/MeshCollider.h"

namespace bs {

ColliderShape MeshCollider::Shape(Vec3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.center = center * scale;
    // Holds a pointer to the shared triangle list, not a copy, so the list has to outlive the
    // shape.
    s.triangles = &PrimitiveTriangles(mesh);
    // The sign is kept, unlike a box's extents, so a negative scale really mirrors the mesh.
    s.meshScale = scale;
    return s;
}

void MeshCollider::AppendWorldTriangles(std::vector<Vec3>& out) const {
    const SceneObject& o = gameObject();
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const Vec3 scale = o.lossyScale();
    const Vec3 c = center * scale;
    const std::vector<Vec3>& tris = PrimitiveTriangles(mesh);
    // A mirroring scale turns the triangles inside out; swap two corners to keep them facing out.
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    // The i + 2 bound skips an empty list or an incomplete last triangle. With scale (-1, 1, 1)
    // the product is -1 and corners go out as a, d, b.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vec3 a = pos + rot * (tris[i] * scale + c);
        const Vec3 b = pos + rot * (tris[i + 1] * scale + c);
        const Vec3 d = pos + rot * (tris[i + 2] * scale + c);
        out.push_back(a);
        out.push_back(mirrored ? d : b);
        out.push_back(mirrored ? b : d);
    }
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    DescribeCommon(t);
    t.Field("mesh", &MeshCollider::mesh);
}

BS_REGISTER_COMPONENT(MeshCollider)

}  // namespace bs
