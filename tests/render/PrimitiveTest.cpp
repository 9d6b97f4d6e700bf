/*
 * Checks the built-in meshes by geometry instead of by stored vertex lists. Solids are measured
 * for extent, index range, normals, winding and volume; the flat shapes, which enclose nothing,
 * for facing, flatness and area. Both the indexed mesh data and the plain triangle list are read.
 */
#include <gtest/gtest.h>

#include "platform/render/Primitive.h"

namespace bs {
namespace {

// Signed volume by the divergence theorem: positive only when every face winds outwards.
float SignedVolume(const std::vector<Vec3>& tris) {
    // Each term is six times the signed volume of the tetrahedron from the origin to one triangle,
    // hence the division by 6. A face wound inwards subtracts its share.
    double v = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) v += glm::dot(tris[i], glm::cross(tris[i + 1], tris[i + 2]));
    return static_cast<float>(v / 6);
}

struct Solid {
    PrimitiveMesh mesh;
    float volume;  // of the round shape the mesh approximates
    float halfDepth = 0.5f;  // z reach: a regular hexagon's flats sit inside the cube
};

class SolidMeshes : public ::testing::TestWithParam<Solid> {};

TEST_P(SolidMeshes, FitTheUnitCubeWindOutwardsAndHaveTheirVolume) {
    const Solid s = GetParam();
    const MeshData& m = PrimitiveMeshData(s.mesh);
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (Vec3 p : m.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec3 reach(0.5f, 0.5f, s.halfDepth);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], -reach[axis], 1e-4f) << EnumName(s.mesh) << " axis " << axis;
        EXPECT_NEAR(hi[axis], reach[axis], 1e-4f) << EnumName(s.mesh) << " axis " << axis;
    }
    // Must come before the loop below, which uses these indices to read positions and normals
    // unchecked.
    for (uint16_t i : m.indices) ASSERT_LT(i, m.positions.size());
    // Each face's stored normals agree with its winding.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        // A triangle squeezed to a line has no direction, so its dot product would be about 0 and
        // fail the check.
        if (glm::length(n) < 1e-7f) continue;  // the poles of round shapes
        EXPECT_GT(glm::dot(n, m.normals[m.indices[i]]), 0) << EnumName(s.mesh) << " triangle " << i / 3;
    }
    for (Vec3 n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    const float v = SignedVolume(PrimitiveTriangles(s.mesh));
    // Flat facets cut inside the round shape, so some volume is missing. The 4% allows for that
    // but still demands a fine mesh: a 12-sided cylinder holds 0.75 against 0.785, 4.5% short, and
    // would fail.
    EXPECT_NEAR(v, s.volume, s.volume * 0.04f) << EnumName(s.mesh);
}

constexpr float kPi = 3.14159265f;
// With radius 0.5 and height 1, the cone is a third of the cylinder, kPi / 12. The hexagon has
// side 0.5, so its area is 0.65 and its flats lie sqrt(3) / 4 = 0.433 from the centre. The last
// argument names each test after its mesh.
INSTANTIATE_TEST_SUITE_P(Primitives, SolidMeshes,
                         ::testing::Values(Solid{PrimitiveMesh::Box, 1}, Solid{PrimitiveMesh::Cylinder, kPi / 4},
                                           Solid{PrimitiveMesh::Sphere, kPi / 6},
                                           // a straight half-height middle and two half-height round caps
                                           Solid{PrimitiveMesh::Capsule, kPi / 4 * 0.5f + kPi / 6 * 0.5f},
                                           Solid{PrimitiveMesh::HexPrism, 3 * std::sqrt(3.0f) / 2 * 0.25f, std::sqrt(3.0f) / 4},
                                           Solid{PrimitiveMesh::Cone, kPi / 12}),
                         [](const auto& testCase) { return std::string(EnumName(testCase.param.mesh)); });

TEST(FlatMeshes, FaceTheirSideAndSpanAUnitSquare) {
    struct Case {
        PrimitiveMesh mesh;
        Vec3 facing;
    };
    for (Case c : {Case{PrimitiveMesh::Plane, Vec3(0, 1, 0)}, Case{PrimitiveMesh::Quad, Vec3(0, 0, -1)}}) {
        const auto& tris = PrimitiveTriangles(c.mesh);
        ASSERT_FALSE(tris.empty());
        float area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            Vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
            EXPECT_GT(glm::dot(n, c.facing), 0) << EnumName(c.mesh);
            area += glm::length(n) / 2;
            // A zero dot product puts the corner in the plane through the origin, square to the
            // facing direction.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::dot(tris[i + k], c.facing), 0, 1e-6f);
        }
        EXPECT_NEAR(area, 1.0f, 1e-5f) << EnumName(c.mesh);
    }
}

}  // namespace
}  // namespace bs
