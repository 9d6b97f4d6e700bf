#pragma once
// The soldiers' shared view of each team. Every soldier picks as its target the first of the
// enemy team in targeting order: melee before ranged, then fewest hit points, then the order of
// the tag search among equals. Searching and sorting the whole enemy team once per soldier and
// frame costs O(N² log N); the roster puts each team in that order once and every soldier of the
// other side reads the front. The order is made again at each new frame and after any change
// that can move it (a life lowered, a soldier made, switched on or off, or destroyed), so a
// soldier reads exactly what its own search would have found at that moment.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"

namespace bs {

class CornermanManager;
class SceneObject;

class SoldierRoster : public Subsystem {
public:
    static std::unique_ptr<SoldierRoster> Make(World& world, const WorldConfig& config);
    explicit SoldierRoster(World& world) : Subsystem(world) {}

    /// Off: every soldier searches and sorts the enemy team itself (the reference the shared
    /// order is checked against, in tests and benchmarks).
    bool shared = true;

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
    // An object of a team's tag search and its first soldier, as Get<CornermanManager> finds
    // it. Objects are known by serial (never used twice in a world), and an object's first
    // soldier stays its first while it lives (components are only ever added behind the others),
    // so an object found again by a later sort has the soldier it had.
    struct Known {
        uint64_t serial;
        CornermanManager* soldier;
    };
    struct Team {
        std::string tag;
        std::shared_ptr<const Order> ordered;
        long frame = -1;
        unsigned long version = 0;
        // The objects of the last sort that carry a soldier, in search (creation) order.
        std::vector<Known> known;
        // The world's list of the objects with the tag (nullptr for the untagged, searched as
        // the tag search does).
        const std::vector<SceneObject*>* tagged = nullptr;
    };
    struct Keyed {
        CornermanManager* soldier;
        int index;  // position in the tag search
    };
    void Sort(Team& team);
    // An empty list to hand out: one of the spare lists that nobody holds any more, or a new one.
    std::shared_ptr<Order> EmptyOrder();

    std::vector<Team> teams_;
    unsigned long version_ = 1;
    // Reused by every sort.
    std::vector<SceneObject*> found_;
    std::vector<Keyed> keyed_;
    std::vector<Known> nowKnown_;
    // Lists handed out before, kept for reuse once the roster is the only holder: soldiers drop
    // the lists they engaged from as they engage again.
    std::vector<std::shared_ptr<Order>> spare_;
};

}  // namespace bs
