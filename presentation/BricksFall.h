#pragma once
#include <vector>

#include "platform/engine/Component.h"

namespace bs {

/// Throws a set of bricks apart once, then removes them 3 s later. A worker that stumbles copies
/// a template holding this under its brick-fall point and sets explodeMe; the copy explodes on
/// its next frame and leaves its parent for the scene root.
class BricksFall : public Component {
public:
    /// The bricks to throw; each carries a rigid body.
    std::vector<Ref<>> bricks;
    /// Strength of the push. Every brick adds a random drift in [-1, 1] to it, so it changes
    /// from brick to brick and keeps the last value.
    float explosionForce = 5;
    /// Request to explode, set by another component; never cleared.
    bool explodeMe = false;
    /// 1 once the frame step has run the explosion.
    int explode = 0;

    void OnFirstFrame() override {}
    void OnFrame() override;

    /// Detaches to the scene root (keeping the world placement) and pushes every brick away
    /// from its own position with an impulse of the drifted strength, radius 10; each brick is
    /// destroyed 3 s later.
    void Explode();

    static void Describe(TypeBuilder<BricksFall>& t);
};

}  // namespace bs
