#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Puts its object (a world-space panel) on `target` and keeps its world rotation at identity,
/// whatever its parent does, so the panel always faces the same way.
class CanvasRotationFixer : public Component {
public:
    /// The object to sit on; may be empty (then only the rotation is fixed).
    Ref<> target;

    void OnFrame() override;

    static void Describe(TypeBuilder<CanvasRotationFixer>& t) { t.Field("target", &CanvasRotationFixer::target); }
};

}  // namespace bs
