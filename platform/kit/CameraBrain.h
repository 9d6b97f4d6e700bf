#pragma once
#include "platform/engine/Component.h"

namespace bs {

class VirtualCamera;

/// Sits on the main camera's object and places it at the live VirtualCamera each frame (the
/// CameraRigSystem does the work after every OnLate). When the live rig changes the camera
/// blends from where it is to the new rig over blendTime, easing in and out. With no live rig
/// the camera keeps its pose.
class CameraBrain : public Component {
public:
    /// Seconds of a blend between rigs; 0 cuts.
    float blendTime = 2;

    Ref<VirtualCamera> liveRig() const { return live_; }
    bool isBlending() const { return blending_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<CameraBrain>& t);

private:
    friend class CameraRigSystem;
    Ref<VirtualCamera> live_;
    bool hadRig_ = false;  // a rig was live since the brain was enabled
    bool blending_ = false;
    float blendElapsed_ = 0;
    Vec3 blendFromPosition_{0};
    Quat blendFromRotation_{1, 0, 0, 0};
};

}  // namespace bs
