#pragma once
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Reflect.h"

namespace bs {

/// The built-in meshes. Every one fits the unit cube centred on the origin (a plane and a quad
/// are flat: the plane lies in xz facing +y, the quad in xy facing -z), so an object's scale is
/// its size.
enum class PrimitiveMesh { Box, Cylinder, Sphere, Capsule, Plane, HexPrism, Quad, Cone };

template <>
struct EnumNames<PrimitiveMesh> {
    static constexpr std::pair<const char*, PrimitiveMesh> values[] = {
        {"Box", PrimitiveMesh::Box},           {"Cylinder", PrimitiveMesh::Cylinder},
        {"Sphere", PrimitiveMesh::Sphere},     {"Capsule", PrimitiveMesh::Capsule},
        {"Plane", PrimitiveMesh::Plane},       {"HexPrism", PrimitiveMesh::HexPrism},
        {"Quad", PrimitiveMesh::Quad},         {"Cone", PrimitiveMesh::Cone},
    };
};

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

/// The mesh of a primitive, built once and kept.
const MeshData& PrimitiveMeshData(PrimitiveMesh mesh);

/// The primitive's triangles as a flat list (three corners each), for physics and navigation.
const std::vector<Vec3>& PrimitiveTriangles(PrimitiveMesh mesh);

}  // namespace bs
