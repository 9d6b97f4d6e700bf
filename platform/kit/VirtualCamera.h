#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// A camera placement the CameraBrain can take: it follows a target at an offset and looks at
/// another. Of all enabled rigs on active objects the one of highest priority is live; on a tie
/// the one enabled or raised most recently wins.
class VirtualCamera : public Component {
public:
    /// Position = follow's position + followOffset. No follow: the rig's own position.
    Ref<SceneObject> follow;
    /// Rotation = looking at lookAt's position. No lookAt: the rig's own rotation.
    Ref<SceneObject> lookAt;
    int priority = 10;
    Vec3 followOffset{0, 10, -10};
    /// The offset turns with the follow target's yaw (behind-the-back rigs) instead of staying
    /// in world axes.
    bool offsetInTargetYaw = false;
    /// Roughly the seconds the rig takes to catch up with a moving target; 0 = rigid.
    float damping = 1;

    int Priority() const { return priority; }
    /// Changing the priority counts as raising the rig: it wins ties with the others.
    void SetPriority(int value);

    /// Where the rig wants the camera this frame (after damping), as last evaluated.
    Vec3 statePosition() const { return statePosition_; }
    Quat stateRotation() const { return stateRotation_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<VirtualCamera>& t);

private:
    friend class CameraRigSystem;
    /// Recomputes the rig's pose; `snap` skips damping.
    void Evaluate(float dt, bool snap);

    uint64_t stamp_ = 0;
    bool hasState_ = false;
    Vec3 statePosition_{0};
    Quat stateRotation_{1, 0, 0, 0};
};

}  // namespace bs
