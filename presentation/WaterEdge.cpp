/*
 * Collects the boxes of all active walkable colliders, then walks the four sides of each box in
 * short pieces and probes just outside each piece for other ground. Neighbouring pieces that find
 * none are joined into one strip, laid as a child of this object. The boxes are gathered before
 * the first strip is made, because every probe needs the full list and laying strips adds objects
 * to the world.
 */
#include "presentation/WaterEdge.h"

#include <cmath>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace bs {

namespace {
// Edges count as ground and height is ignored, so a box at another level still stops the rim.
bool OnGround(const std::vector<Bounds>& ground, float x, float z) {
    for (const Bounds& g : ground)
        if (x >= g.min.x && x <= g.max.x && z >= g.min.z && z <= g.max.z) return true;
    return false;
}
}  // namespace

void WaterEdge::OnFirstFrame() {
    std::vector<Bounds> ground;
    for (SceneObject* o : world().objects()) {
        if (!o->activeInHierarchy()) continue;
        if (auto* c = o->Get<Collider>(); c && c->walkable) ground.push_back(c->WorldBounds());
    }
    Material rim{"water edge", color};
    // One strip from `a` to `b` (ground points on an edge), laid outwards along `out`.
    auto lay = [&](Vec3 a, Vec3 b, Vec3 out, float top) {
        SceneObject& strip = world().CreateObject("Water edge", &gameObject());
        const Vec3 mid = (a + b) * 0.5f + out * (width * 0.5f);
        const float length = glm::length(b - a);
        // Sunk a little below the box's top, so that most of the strip's 0.1 height lies under
        // ground level.
        strip.SetPosition(Vec3(mid.x, top - 0.04f, mid.z));
        // Strips along z are sized on z; along x, on x.
        const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
        strip.SetLocalScale(alongX ? Vec3(length, 0.1f, width) : Vec3(width, 0.1f, length));
        auto& look = strip.Add<MeshRenderer>();
        look.mesh = PrimitiveMesh::Box;
        look.material = rim;
        look.castShadow = false;
        ++strips_;
    };
    for (const Bounds& g : ground) {
        const float top = g.max.y;
        struct Side {
            Vec3 from, to, out;
        };
        const Side sides[] = {
            {{g.min.x, 0, g.min.z}, {g.max.x, 0, g.min.z}, {0, 0, -1}},
            {{g.min.x, 0, g.max.z}, {g.max.x, 0, g.max.z}, {0, 0, 1}},
            {{g.min.x, 0, g.min.z}, {g.min.x, 0, g.max.z}, {-1, 0, 0}},
            {{g.max.x, 0, g.min.z}, {g.max.x, 0, g.max.z}, {1, 0, 0}},
        };
        for (const Side& side : sides) {
            const float length = glm::length(side.to - side.from);
            // Rounded to whole pieces, at least one: a side of 10.3 with step 0.5 gives 21 pieces
            // of about 0.49.
            const int pieces = std::max(1, static_cast<int>(std::lround(length / step)));
            const Vec3 along = (side.to - side.from) / static_cast<float>(pieces);
            int runStart = -1;
            // Goes one past the last piece; that extra turn counts as no water and closes a run
            // that reaches the corner. With 20 pieces and other ground at 8 to 11, the strips
            // cover 0 to 8 and 12 to 20.
            for (int i = 0; i <= pieces; ++i) {
                bool water = false;
                if (i < pieces) {
                    // The probe sits at the piece's middle, half a rim width outside, so the box
                    // being walked does not find itself.
                    const Vec3 probe =
                        side.from + along * (static_cast<float>(i) + 0.5f) + side.out * (width * 0.5f);
                    water = !OnGround(ground, probe.x, probe.z);
                }
                if (water && runStart < 0) runStart = i;
                if (!water && runStart >= 0) {
                    Vec3 a = side.from + along * static_cast<float>(runStart);
                    Vec3 b = side.from + along * static_cast<float>(i);
                    // The strips across z run on past the corners, closing the rim there.
                    if (side.out.z != 0) {
                        // Only a run that touches a corner is lengthened: a side from x 0 to 10
                        // that faces water throughout gets a strip from -0.45 to 10.45.
                        if (runStart == 0) a.x -= width;
                        if (i == pieces) b.x += width;
                    }
                    lay(a, b, side.out, top);
                    runStart = -1;
                }
            }
        }
    }
}

void WaterEdge::Describe(TypeBuilder<WaterEdge>& t) {
    t.Field("width", &WaterEdge::width).Field("color", &WaterEdge::color).Field("step", &WaterEdge::step);
}

BS_REGISTER_COMPONENT(WaterEdge)

}  // namespace bs
