/*
 * Scales the turn by the frame's time: a 0.5 second frame turns 10 degrees.
 */
#include "presentation/RotateDiamond.h"

#include "platform/engine/Time.h"

namespace bs {

void RotateDiamond::OnFrame() { gameObject().Rotate(Vec3(0, kDegreesPerSecond * time().deltaTime, 0)); }

BS_REGISTER_COMPONENT(RotateDiamond)

}  // namespace bs
