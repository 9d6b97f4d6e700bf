#include "platform/kit/CameraBrain.h"

#include "platform/engine/World.h"
#include "platform/kit/CameraRigSystem.h"
#include "platform/kit/VirtualCamera.h"

namespace bs {

void CameraBrain::OnEnable() {
    if (auto* sys = world().System<CameraRigSystem>()) sys->AddBrain(*this);
}

void CameraBrain::OnDisable() {
    if (auto* sys = world().System<CameraRigSystem>()) sys->RemoveBrain(*this);
    // Coming back on, the brain takes the live rig as a cut rather than blending from a stale pose.
    live_ = nullptr;
    hadRig_ = false;
    blending_ = false;
}

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) { t.Field("blendTime", &CameraBrain::blendTime); }

BS_REGISTER_COMPONENT(CameraBrain)

}  // namespace bs
