#pragma once
// The libraries behind the engine's services, chosen in one place.
//
// Each service that needs a library is an interface in engine terms under platform/<area>/
// (PhysicsSystem, NavMeshBackend, AudioSink, Renderer, the window's event source); its
// implementation lives in platform/backends/<area>/. The build's implementations are registered
// once, before main, by platform/backends/Backends.cpp, which the app links; the engine itself
// never names one, so `platform` links without `backends`. A world uses the registered table
// unless its config names another (a test's stand-ins). A table without an entry leaves the
// world without that service: no physics world, no navmesh, silent effects, no window.
#include <memory>
#include <string>

namespace bs {

class AudioSink;
class NavMeshBackend;
class PhysicsSystem;
class Renderer;
class Subsystem;
class World;
struct WorldConfig;

struct Backends {
    /// The scene's physics world (Bullet).
    std::unique_ptr<PhysicsSystem> (*physics)(World&, const WorldConfig&) = nullptr;
    /// A navmesh builder and crowd (Recast/Detour), one per world.
    std::unique_ptr<NavMeshBackend> (*navMesh)() = nullptr;
    /// Opens the audio device (SDL); nullptr and `why` when there is none to be had.
    std::unique_ptr<AudioSink> (*audioDevice)(std::string& why) = nullptr;
    /// The window and its drawing (SDL, GL, ImGui); may decline (headless, no GL context).
    std::unique_ptr<Renderer> (*renderer)(World&, const WorldConfig&) = nullptr;
    /// Reads the window's events into the world's input; may decline (headless).
    std::unique_ptr<Subsystem> (*windowInput)(World&, const WorldConfig&) = nullptr;
};

/// The build's table: empty in a binary that links the engine without platform/backends/.
const Backends& RegisteredBackends();
/// The table `config` names, else the build's.
const Backends& BackendsFor(const WorldConfig& config);

namespace detail {
/// Fills the build's table; a second registration stops the program (before main).
struct BackendsRegistrar {
    explicit BackendsRegistrar(const Backends& backends);
};
}  // namespace detail

}  // namespace bs
