#include "platform/render/Primitive.h"

#include <array>
#include <cmath>

namespace bs {
namespace {

// Round shapes: segments around the y axis and rings from pole to pole.
constexpr int kSegments = 24;
constexpr int kRings = 12;

class Builder {
public:
    MeshData mesh;

    uint16_t Vertex(Vec3 p, Vec3 n) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        return static_cast<uint16_t>(mesh.positions.size() - 1);
    }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    /// A flat quad a-b-c-d, counter-clockwise seen from the side `n` points to.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        uint16_t i = Vertex(a, n), j = Vertex(b, n), k = Vertex(c, n), l = Vertex(d, n);
        Triangle(i, j, k);
        Triangle(i, k, l);
    }
    /// A flat polygon facing up (+y) or down at height y, from a ring of corners.
    void Cap(const std::vector<Vec2>& ring, float y, bool up) {
        Vec3 n(0, up ? 1 : -1, 0);
        uint16_t centre = Vertex(Vec3(0, y, 0), n);
        uint16_t first = static_cast<uint16_t>(mesh.positions.size());
        for (auto& p : ring) Vertex(Vec3(p.x, y, p.y), n);
        int count = static_cast<int>(ring.size());
        for (int s = 0; s < count; ++s) {
            auto a = static_cast<uint16_t>(first + s), b = static_cast<uint16_t>(first + (s + 1) % count);
            if (up) Triangle(centre, a, b);
            else Triangle(centre, b, a);
        }
    }
    /// Vertical sides between two heights around a ring of corners (ring runs counter-clockwise
    /// seen from above), smooth or with one normal per face.
    void Sides(const std::vector<Vec2>& ring, float y0, float y1, bool smooth) {
        int count = static_cast<int>(ring.size());
        for (int s = 0; s < count; ++s) {
            Vec2 p = ring[s], q = ring[(s + 1) % count];
            Vec3 a(p.x, y0, p.y), b(q.x, y0, q.y), c(q.x, y1, q.y), d(p.x, y1, p.y);
            if (smooth) {
                uint16_t i = Vertex(a, glm::normalize(Vec3(p.x, 0, p.y)));
                uint16_t j = Vertex(b, glm::normalize(Vec3(q.x, 0, q.y)));
                uint16_t k = Vertex(c, glm::normalize(Vec3(q.x, 0, q.y)));
                uint16_t l = Vertex(d, glm::normalize(Vec3(p.x, 0, p.y)));
                Triangle(i, j, k);
                Triangle(i, k, l);
            } else {
                Vec3 n = glm::normalize(Vec3(p.x + q.x, 0, p.y + q.y));
                Quad(a, b, c, d, n);
            }
        }
    }
};

/// Corners of a regular polygon of radius r in the xz plane, counter-clockwise seen from above.
std::vector<Vec2> Ring(int count, float r, float phase = 0) {
    std::vector<Vec2> ring;
    for (int s = 0; s < count; ++s) {
        // Counter-clockwise seen from +y (cross(p0, p1) points up) is decreasing angle in x-z.
        float a = phase - 2 * kPi * s / count;
        ring.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return ring;
}

MeshData MakeBox() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n(0);
            n[axis] = static_cast<float>(sign);
            Vec3 u(0), v(0);
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            // u x v = n for sign +1; swap for the far side so every face winds outwards.
            if (sign < 0) std::swap(u, v);
            Vec3 c = n * h;
            b.Quad(c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    }
    return b.mesh;
}

MeshData MakePrism(int sides, bool smooth, float phase) {
    Builder b;
    auto ring = Ring(sides, 0.5f, phase);
    b.Sides(ring, -0.5f, 0.5f, smooth);
    b.Cap(ring, 0.5f, true);
    b.Cap(ring, -0.5f, false);
    return b.mesh;
}

MeshData MakeCone() {
    Builder b;
    auto ring = Ring(kSegments, 0.5f);
    // Slope normal: the side rises 1 over a run of 0.5.
    for (int s = 0; s < kSegments; ++s) {
        Vec2 p = ring[s], q = ring[(s + 1) % kSegments];
        Vec2 m = glm::normalize(p + q);
        auto n = [](Vec2 d) { return glm::normalize(Vec3(d.x, 0.5f, d.y)); };
        uint16_t i = b.Vertex(Vec3(p.x, -0.5f, p.y), n(glm::normalize(p)));
        uint16_t j = b.Vertex(Vec3(q.x, -0.5f, q.y), n(glm::normalize(q)));
        uint16_t k = b.Vertex(Vec3(0, 0.5f, 0), n(m));
        b.Triangle(i, j, k);
    }
    b.Cap(ring, -0.5f, false);
    return b.mesh;
}

/// A sphere of radius 0.5 whose upper and lower halves are pulled apart by `stretch` (a capsule)
/// and squashed in y by `yScale`.
MeshData MakeRound(float stretch, float yScale) {
    Builder b;
    // Rings from the top pole (r = 0) to the bottom; the equator is doubled when stretched.
    std::vector<std::pair<float, float>> rings;  // (polar angle, y offset)
    for (int r = 0; r <= kRings; ++r) {
        float theta = kPi * r / kRings;
        if (stretch > 0 && r == kRings / 2) {
            rings.emplace_back(theta, stretch * 0.5f);
            rings.emplace_back(theta, -stretch * 0.5f);
        } else {
            rings.emplace_back(theta, r < kRings / 2 ? stretch * 0.5f : -stretch * 0.5f);
        }
    }
    const int cols = kSegments + 1;
    for (auto& [theta, offset] : rings) {
        for (int s = 0; s <= kSegments; ++s) {
            float phi = -2 * kPi * s / kSegments;
            Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            Vec3 p = n * 0.5f;
            p.y = p.y * yScale + offset;
            Vec3 sn = glm::normalize(Vec3(n.x, n.y / (yScale > 0 ? yScale : 1), n.z));
            b.Vertex(p, sn);
        }
    }
    int rowCount = static_cast<int>(rings.size());
    for (int r = 0; r + 1 < rowCount; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            auto a = static_cast<uint16_t>(r * cols + s), c = static_cast<uint16_t>((r + 1) * cols + s);
            b.Triangle(a, static_cast<uint16_t>(c + 1), static_cast<uint16_t>(a + 1));
            b.Triangle(a, c, static_cast<uint16_t>(c + 1));
        }
    }
    return b.mesh;
}

MeshData MakePlane() {
    Builder b;
    b.Quad(Vec3(-0.5f, 0, -0.5f), Vec3(-0.5f, 0, 0.5f), Vec3(0.5f, 0, 0.5f), Vec3(0.5f, 0, -0.5f), Vec3(0, 1, 0));
    return b.mesh;
}

MeshData MakeQuad() {
    Builder b;
    b.Quad(Vec3(-0.5f, -0.5f, 0), Vec3(-0.5f, 0.5f, 0), Vec3(0.5f, 0.5f, 0), Vec3(0.5f, -0.5f, 0), Vec3(0, 0, -1));
    return b.mesh;
}

MeshData Make(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Box: return MakeBox();
        case PrimitiveMesh::Cylinder: return MakePrism(kSegments, true, 0);
        case PrimitiveMesh::Sphere: return MakeRound(0, 1);
        // Fills the unit cube: round caps of half height, a straight middle of half height.
        case PrimitiveMesh::Capsule: return MakeRound(0.5f, 0.5f);
        case PrimitiveMesh::Plane: return MakePlane();
        // Flat-topped in x: corners at +-x.
        case PrimitiveMesh::HexPrism: return MakePrism(6, false, 0);
        case PrimitiveMesh::Quad: return MakeQuad();
        case PrimitiveMesh::Cone: return MakeCone();
    }
    return MakeBox();
}

constexpr int kMeshCount = static_cast<int>(std::size(EnumNames<PrimitiveMesh>::values));

}  // namespace

const MeshData& PrimitiveMeshData(PrimitiveMesh mesh) {
    static const std::array<MeshData, kMeshCount> all = [] {
        std::array<MeshData, kMeshCount> a;
        for (int i = 0; i < kMeshCount; ++i) a[i] = Make(static_cast<PrimitiveMesh>(i));
        return a;
    }();
    return all[static_cast<int>(mesh)];
}

const std::vector<Vec3>& PrimitiveTriangles(PrimitiveMesh mesh) {
    static const std::array<std::vector<Vec3>, kMeshCount> all = [] {
        std::array<std::vector<Vec3>, kMeshCount> a;
        for (int i = 0; i < kMeshCount; ++i) {
            const MeshData& m = PrimitiveMeshData(static_cast<PrimitiveMesh>(i));
            a[i].reserve(m.indices.size());
            for (uint16_t index : m.indices) a[i].push_back(m.positions[index]);
        }
        return a;
    }();
    return all[static_cast<int>(mesh)];
}

}  // namespace bs
