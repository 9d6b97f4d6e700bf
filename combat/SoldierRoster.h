#pragma once
// The soldiers' shared view of each team. Every soldier picks as its target the first of the
// enemy team in targeting order: melee before ranged, then fewest hit points, then the order of
// the tag search among equals. Searching and sorting the whole enemy team once per soldier and
// frame costs O(N² log N); the roster puts each team in that order once and every soldier of the
// other side reads the front. The order is made again at each new frame and after any change
// that can move it (a life lowered, a soldier made, switched on or off, or destroyed), so a
// soldier reads exactly what its own search would have found at that moment.
//
// The roster also passes the soldiers' blows, deaths and shots on to one listener (the run
// trace), so that those can be followed without the soldiers knowing who listens. (A core's
// life is plain to see after the frame, so the trace reads that itself.)
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"

namespace bs {

class CornermanManager;
class SceneObject;

/// Told of what the soldiers do, as it happens.
class CombatListener {
public:
    virtual ~CombatListener() = default;
    /// `victim` lost hit points (its `life` is the new value).
    virtual void OnSoldierHit(const CornermanManager& victim) = 0;
    /// `soldier` died; it is destroyed at the end of the frame.
    virtual void OnSoldierDeath(const CornermanManager& soldier) = 0;
    /// `shooter`'s launcher let a projectile go.
    virtual void OnShot(const CornermanManager& shooter) = 0;
};

class SoldierRoster : public Subsystem {
public:
    static std::unique_ptr<SoldierRoster> Make(World& world, const WorldConfig& config);
    explicit SoldierRoster(World& world) : Subsystem(world) {}

    /// Off: every soldier searches and sorts the enemy team itself (the reference the shared
    /// order is checked against, in tests and benchmarks).
    bool shared = true;
    /// Told of blows, deaths and shots; none by default.
    CombatListener* listener = nullptr;

    /// The living soldiers (life above 0) among the active objects tagged `tag`, in targeting
    /// order, as of now. A list once handed out never changes: after a change (see Changed) or
    /// in a new frame the next call makes a new one, so a soldier can keep the list it engaged
    /// from, as its own search result would have been kept.
    using Order = std::vector<Ref<CornermanManager>>;
    const std::shared_ptr<const Order>& Ordered(std::string_view tag);

    /// Something that can move the targeting order happened; the next Ordered call sorts again.
    void Changed() { ++version_; }

    void SceneCleared() override;

    /// The targeting key of a soldier, lower first (ties: tag-search order).
    static bool Before(const CornermanManager& a, const CornermanManager& b);

private:
    struct Team {
        std::string tag;
        std::shared_ptr<const Order> ordered;
        long frame = -1;
        unsigned long version = 0;
    };
    struct Keyed {
        CornermanManager* soldier;
        int index;  // position in the tag search
    };
    void Sort(Team& team);

    std::vector<Team> teams_;
    unsigned long version_ = 1;
    // Reused by every sort; only the lists handed out are new.
    std::vector<SceneObject*> found_;
    std::vector<Keyed> keyed_;
};

}  // namespace bs
