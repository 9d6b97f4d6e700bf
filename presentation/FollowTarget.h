#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Keeps its object at a fixed horizontal offset from `target`, at the object's own height.
/// The offsets are taken at creation; the end-of-round sequences clear `follow` to stop it.
class FollowTarget : public Component {
public:
    /// World x offset from the target (computed at creation; a data value is overwritten).
    float xoffset = 0;
    /// World z offset from the target (computed at creation).
    float zoffset = 0;
    /// The object followed.
    Ref<> target;
    /// While true the frame step moves the object; set true at creation.
    bool follow = false;

    void OnCreate() override;
    void OnFrame() override;

    static void Describe(TypeBuilder<FollowTarget>& t);
};

}  // namespace bs
