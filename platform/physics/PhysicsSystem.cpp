/*
 * Creates a world's physics through the factory its configured backends supply, or yields null
 * when they supply none.
 */
#include "platform/physics/PhysicsSystem.h"

#include "platform/engine/Backends.h"
#include "platform/engine/World.h"

namespace bs {

std::unique_ptr<PhysicsSystem> PhysicsSystem::Make(World& world, const WorldConfig& config) {
    const auto make = BackendsFor(config).physics;
    return make ? make(world, config) : nullptr;
}

BS_REGISTER_SUBSYSTEM(PhysicsSystem, Physics)

}  // namespace bs
