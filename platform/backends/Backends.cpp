#include "platform/backends/BackendGuard.h"

// The one place that chooses the libraries behind the engine's interfaces
// (platform/engine/Backends.h). Only binaries that link `backends` have it; the engine alone
// runs without any, or on a test's stand-ins.
#include "platform/engine/Backends.h"

#include "platform/audio/Audio.h"
#include "platform/backends/physics/PhysicsInternal.h"
#include "platform/backends/render/RendererImpl.h"
#include "platform/backends/sdl/SdlAudio.h"
#include "platform/backends/sdl/SdlInput.h"
#include "platform/navigation/NavMeshBackend.h"

namespace bs {
namespace {

const detail::BackendsRegistrar registered{Backends{
    .physics = [](World& world, const WorldConfig& config) -> std::unique_ptr<PhysicsSystem> {
        return backend::PhysicsSystem::Make(world, config);
    },
    .navMesh = [] { return MakeDetourNavMeshBackend(); },
    .audioDevice = &OpenSdlAudioDevice,
    .renderer = &backend::Renderer::Open,
    .windowInput = [](World& world, const WorldConfig& config) -> std::unique_ptr<Subsystem> {
        return SdlInput::Make(world, config);
    },
}};

}  // namespace
}  // namespace bs
