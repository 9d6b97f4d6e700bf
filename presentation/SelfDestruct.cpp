/*
 * Schedules the object's destruction once, at its first frame; a zero delay skips the call.
 */
#include "presentation/SelfDestruct.h"

#include "platform/engine/World.h"

namespace bs {

void SelfDestruct::OnFirstFrame() {
    if (selfdestruct_in == 0) return;
    world().Destroy(gameObject(), selfdestruct_in);
}

BS_REGISTER_COMPONENT(SelfDestruct)

}  // namespace bs
