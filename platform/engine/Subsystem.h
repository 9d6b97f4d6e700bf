#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/SubsystemOrder.h"

namespace bs {

class World;
struct WorldConfig;

/// An engine service that takes part in the frame at fixed points (physics, navigation,
/// animation, input sources, the renderer...). Registered once with BS_REGISTER_SUBSYSTEM; every
/// World makes one of each (unless the factory declines, e.g. the renderer when headless).
/// Within a phase, subsystems run in the order of their slots (platform/engine/SubsystemOrder.h).
class Subsystem {
public:
    explicit Subsystem(World& world) : world_(world) {}
    virtual ~Subsystem() = default;

    /// Start of the frame: write this frame's input.
    virtual void PollInput() {}
    /// One fixed step, after every component's OnPhysics: step and deliver contacts.
    virtual void FixedStep(float dt) { (void)dt; }
    /// After sequences resumed: animation state machines, clip tracks, events.
    virtual void AnimationUpdate(float dt) { (void)dt; }
    /// After OnLate: navigation crowd, camera rigs.
    virtual void LateUpdate(float dt) { (void)dt; }
    /// End of the frame: draw (OnOverlay runs inside, see World::RunOverlay).
    virtual void Render() {}
    /// Before the old scene's objects are destroyed.
    virtual void SceneUnloading() {}
    /// The new (empty) scene begins: rebuild per-scene state before its objects are made.
    virtual void SceneCleared() {}
    /// After the new scene's objects were made (navmesh build and the like).
    virtual void SceneLoaded() {}
    /// The app is quitting.
    virtual void Shutdown() {}

    World& world() const { return world_; }

private:
    World& world_;
};

struct SubsystemFactory {
    std::string name;
    SubsystemSlot slot;
    std::type_index type;
    /// May return nullptr when the subsystem does not apply to this world.
    std::function<std::unique_ptr<Subsystem>(World&, const WorldConfig&)> make;
};

/// Adds a factory in its slot's place; a slot already taken stops the program (before main).
void RegisterSubsystem(SubsystemFactory factory);
const std::vector<SubsystemFactory>& SubsystemFactories();

namespace detail {
struct SubsystemRegistrar {
    explicit SubsystemRegistrar(SubsystemFactory f) { RegisterSubsystem(std::move(f)); }
};
}  // namespace detail

}  // namespace bs

/// Registers subsystem type T (made by T::Make(World&, const WorldConfig&)) in SubsystemSlot SLOT.
#define BS_REGISTER_SUBSYSTEM(T, SLOT)                                                         \
    static const ::bs::detail::SubsystemRegistrar bs_subsystem_##T{::bs::SubsystemFactory{      \
        #T, ::bs::SubsystemSlot::SLOT, std::type_index(typeid(T)),                                                  \
        [](::bs::World& w, const ::bs::WorldConfig& c) -> std::unique_ptr<::bs::Subsystem> {    \
            return T::Make(w, c);                                                                \
        }}};
