/*
 * Checks the geometry colliders report in world space, without running the simulation: their
 * bounds and the triangles they append for other systems such as navigation. Expected bounds are
 * worked out by hand from placement, rotation and scale. The triangle test then uses WorldBounds
 * as its own reference, so the two tests lean on each other.
 */
#include <gtest/gtest.h>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace bs::test {
namespace {

void ExpectVec(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(ColliderGeometry, WorldBoundsFollowPlacementScaleAndShape) {
    enum class Kind { Box, Sphere, Capsule, Plane };
    struct Case {
        const char* name;
        Kind kind;
        Vec3 position, eulerDegrees, scale;
        Bounds expected;
    };
    // The turned box measures 2 by 1 by 4; a quarter turn swaps x and z, giving half extents 2,
    // 0.5 and 1 around (1, 2, 3). The capsule's height 2 doubles to 4 along x, while its radius
    // stays 0.5.
    const Case cases[] = {
        {"box turned a quarter about y",
         Kind::Box,
         Vec3(1, 2, 3),
         Vec3(0, 90, 0),
         Vec3(2, 1, 4),
         {Vec3(-1, 1.5f, 2), Vec3(3, 2.5f, 4)}},
        {"sphere takes the largest scale",
         Kind::Sphere,
         Vec3(0),
         Vec3(0),
         Vec3(1, 3, 2),
         {Vec3(-1.5f), Vec3(1.5f)}},
        {"capsule along x, scaled long",
         Kind::Capsule,
         Vec3(0, 1, 0),
         Vec3(0),
         Vec3(2, 1, 1),
         {Vec3(-2, 0.5f, -0.5f), Vec3(2, 1.5f, 0.5f)}},
        {"plane mesh is flat",
         Kind::Plane,
         Vec3(0, -1, 0),
         Vec3(0),
         Vec3(10, 1, 6),
         {Vec3(-5, -1, -3), Vec3(5, -1, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject& o = w->CreateObject("o");
        o.SetPosition(c.position);
        o.SetRotation(QuatFromEuler(c.eulerDegrees));
        o.SetLocalScale(c.scale);
        Collider* col = nullptr;
        switch (c.kind) {
            case Kind::Box:
                col = &o.Add<BoxCollider>();
                break;
            case Kind::Sphere:
                col = &o.Add<SphereCollider>();
                break;
            case Kind::Capsule: {
                auto& cap = o.Add<CapsuleCollider>();
                // Direction 0 lays the capsule along x, so the x scale stretches its length and
                // the other two act on its radius.
                cap.direction = 0;
                cap.height = 2;
                col = &cap;
                break;
            }
            case Kind::Plane:
                col = &o.Add<MeshCollider>();
                static_cast<MeshCollider*>(col)->mesh = PrimitiveMesh::Plane;
                break;
        }
        const Bounds b = col->WorldBounds();
        ExpectVec(b.min, c.expected.min, "min");
        ExpectVec(b.max, c.expected.max, "max");
    }
}

TEST(ColliderGeometry, WorldTrianglesFaceOutwardAndCoverTheShape) {
    TestWorld w;
    SceneObject& o = w->CreateObject("o");
    o.SetPosition(Vec3(4, 1, -2));
    o.SetRotation(QuatFromEuler(Vec3(0, 30, 0)));
    auto& box = o.Add<BoxCollider>();
    box.size = Vec3(2, 1, 3);
    box.center = Vec3(0, 0.5f, 0);
    std::vector<Vec3> tris;
    box.AppendWorldTriangles(tris);
    // Six faces of two triangles, three vertices each.
    ASSERT_EQ(tris.size(), 36u);
    // The box is convex, so a normal faces out exactly when it points away from this middle point.
    // The local centre has to be rotated with the object before it is added.
    const Vec3 middle = o.position() + o.rotation() * box.center;
    // Starts from a real vertex; starting from the origin would stretch the bounds to a point the
    // box does not reach.
    Bounds seen{tris[0], tris[0]};
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
        const Vec3 centroid = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f;
        EXPECT_GT(glm::dot(n, centroid - middle), 0.0f) << "triangle " << i / 3 << " faces out";
        for (int k = 0; k < 3; ++k) seen.Encapsulate(tris[i + k]);
    }
    const Bounds b = box.WorldBounds();
    ExpectVec(seen.min, b.min, "triangles reach the bounds (min)");
    ExpectVec(seen.max, b.max, "triangles reach the bounds (max)");

    // A mirrored plane still faces up: navigation walks on counter-clockwise-from-above ground.
    SceneObject& floor = w->CreateObject("floor");
    // A negative scale on one axis reverses the winding, so the triangles' vertex order has to be
    // swapped back for the normals to keep pointing up.
    floor.SetLocalScale(Vec3(-8, 1, 8));
    auto& plane = floor.Add<MeshCollider>();
    plane.mesh = PrimitiveMesh::Plane;
    // Triangles are appended, so the box's 36 vertices must go before the plane's 6 are counted.
    tris.clear();
    plane.AppendWorldTriangles(tris);
    ASSERT_EQ(tris.size(), 6u);
    for (size_t i = 0; i < tris.size(); i += 3)
        EXPECT_GT(glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]).y, 0.0f);
}

}  // namespace
}  // namespace bs::test
