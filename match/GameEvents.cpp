/*
 * Builds the world's event buffer and makes it available as a subsystem.
 */
#include "match/GameEvents.h"

namespace bs {

std::unique_ptr<GameEvents> GameEvents::Make(World& world, const WorldConfig&) {
    return std::make_unique<GameEvents>(world);
}

BS_REGISTER_SUBSYSTEM(GameEvents, GameEvents)

}  // namespace bs
