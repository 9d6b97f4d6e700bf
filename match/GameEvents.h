#pragma once
// What happens in a round, raised by the game where it happens, for whoever watches the world
// (the run trace, app/Trace.h); the components that raise an event know nothing of who reads it.
//
// An event is one struct: the name its trace line carries and its fields, listed once:
//
//     struct Shot {
//         static constexpr const char* kName = "shot";
//         Cornerman team;
//         int id;
//         template <class F>
//         void Fields(F&& field) const { field("team", team); field("id", id); }
//     };
//
// Adding one: write the struct in namespace event below, name it in GameEvent, and raise it
// where it happens: RaiseEvent(world(), event::Shot{cornerman, ID}). Field values are numbers,
// texts (const char*) or the game's enumerations (written by name, match/Enums.h).
#include <memory>
#include <variant>
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Subsystem.h"
#include "platform/engine/World.h"

namespace bs {

namespace event {

/// A soldier lost hit points, down to `life`.
struct SoldierHit {
    static constexpr const char* kName = "hit";
    Cornerman team;
    int victim;
    int life;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("victim", victim);
        field("life", life);
    }
};

/// A soldier died (it is destroyed at the end of the frame).
struct SoldierDeath {
    static constexpr const char* kName = "death";
    Cornerman team;
    CreepType type;
    int id;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("type", type);
        field("id", id);
    }
};

/// A soldier's launcher let a rocket go.
struct Shot {
    static constexpr const char* kName = "shot";
    Cornerman team;
    int id;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("id", id);
    }
};

}  // namespace event

using GameEvent = std::variant<event::SoldierHit, event::SoldierDeath, event::Shot>;

/// The world's buffer of raised events, in the order they were raised, each with the game time
/// and frame it was raised in. It keeps nothing until a watcher turns `recording` on, so a world
/// nobody watches (a simulated round) pays a lookup of this buffer and a look at its flag per
/// event.
class GameEvents : public Subsystem {
  public:
    struct Raised {
        double time;
        long frame;
        GameEvent event;
    };

    static std::unique_ptr<GameEvents> Make(World& world, const WorldConfig& config);
    explicit GameEvents(World& world) : Subsystem(world) {}

    bool recording = false;

    void Raise(GameEvent event) {
        if (recording) raised_.push_back({world().time.time, world().time.frameCount, event});
    }
    /// Calls `each(const Raised&)` for every event raised since the last drain, in order, then
    /// forgets them.
    template <class Each>
    void Drain(Each&& each) {
        for (const Raised& r : raised_) each(r);
        raised_.clear();
    }

  private:
    std::vector<Raised> raised_;
};

/// Raises `event` in `world` (nothing when no one records).
template <class E>
void RaiseEvent(World& world, E event) {
    if (GameEvents* events = world.System<GameEvents>(); events && events->recording)
        events->Raise(std::move(event));
}

}  // namespace bs
