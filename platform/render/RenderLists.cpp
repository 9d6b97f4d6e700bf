/*
 * Creates a world's render lists and registers them as a subsystem.
 */
#include "platform/render/RenderLists.h"

namespace bs {

std::unique_ptr<RenderLists> RenderLists::Make(World& world, const WorldConfig&) {
    return std::make_unique<RenderLists>(world);
}

BS_REGISTER_SUBSYSTEM(RenderLists, RenderLists)

}  // namespace bs
