/*
 * Each frame moves its object onto an optional target and resets its rotation.
 */
#include "presentation/CanvasRotationFixer.h"

namespace bs {

void CanvasRotationFixer::OnFrame() {
    if (target) gameObject().SetPosition(target->position());
    gameObject().SetRotation(QuatFromEuler(Vec3(0, 0, 0)));
}

BS_REGISTER_COMPONENT(CanvasRotationFixer)

}  // namespace bs
