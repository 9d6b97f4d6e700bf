#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Subsystem.h"

namespace bs {

class Camera;
class MeshRenderer;

/// A world's enabled cameras and mesh renderers, kept up to date as they are switched on and off
/// so that nothing scans the scene for them. Every world has one (headless ones too: tests and
/// tools ask for the current camera); it takes no part in the frame.
class RenderLists : public Subsystem {
public:
    explicit RenderLists(World& world) : Subsystem(world) {}
    static std::unique_ptr<RenderLists> Make(World& world, const WorldConfig& config);

    /// In enabling order.
    std::vector<Camera*> cameras;
    /// In no particular order: entries are swap-removed (each renderer knows its slot).
    std::vector<MeshRenderer*> meshRenderers;
};

}  // namespace bs
