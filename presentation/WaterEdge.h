#pragma once
// Marks where the walkable ground meets the water: at the first frame it lays a pale rim just
// outside every stretch of the ground's edge that faces water (stretches that meet other ground,
// such as a bridge's ends, get none), so the line a worker must not cross reads at a glance.
// The rim is only looks: no collider, nothing the round reads.
#include "platform/engine/Component.h"

namespace bs {

class WaterEdge : public Component {
public:
    /// The rim's width outside the edge and its colour.
    float width = 0.45f;
    Color color{0.93f, 0.97f, 1.0f, 1.0f};
    /// Length of the pieces an edge is tested in; runs of water-facing pieces make one strip.
    float step = 0.5f;

    void OnFirstFrame() override;

    /// Strips laid at the first frame.
    int strips() const { return strips_; }

    static void Describe(TypeBuilder<WaterEdge>& t);

private:
    int strips_ = 0;
};

}  // namespace bs
