#pragma once
// The pilot's judgement of a way to walk: a grid of half-metre cells over the level, a cell
// being ground when the navigation mesh lies under it (asked once per cell per navmesh: the
// answers are shared by every planner of the process on a mesh from the same geometry), and some
// round places to keep out of (the crates that trip a loaded worker, the towers it would stop
// to chop). It finds a short walk by A* and pulls it tight into a few corners.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace bs {

class NavigationSystem;

class WalkPlanner {
public:
    /// A place to keep out of: no nearer than `distance` to `centre` (y ignored).
    struct Keep {
        Vec3 centre;
        float distance;
    };

    /// A new scene: forget what was known of the ground. Without a mesh every cell is ground.
    void Reset(const NavigationSystem* nav);

    /// Ground under this point (the mesh within a cell's reach).
    bool Ground(Vec3 p);

    /// The straight line from `a` to `b` stays on ground and out of every place in `keep`. With
    /// `goalHole` the stretch near `b` is not looked at: a goal may stand in a hole of the mesh,
    /// as a tower does.
    bool Clear(Vec3 a, Vec3 b, std::span<const Keep> keep, bool goalHole = true);

    /// A walk from `from` to `to` avoiding `keep`: its corners, `to` last, into `corners`. A place
    /// that holds `from`, or `to` or comes near it, is not kept out of. False (and `corners`
    /// empty) when there is none within reach. Clearances hold at the points looked at, every
    /// quarter metre along the walk.
    bool Plan(Vec3 from, Vec3 to, std::span<const Keep> keep, std::vector<Vec3>& corners);

private:
    static constexpr float kCell = 0.5f;
    // Cells from the level's middle to its edge: the grid covers 80 m by 80 m.
    static constexpr int kHalf = 80;
    static constexpr int kSide = 2 * kHalf;

    bool GroundCell(int ix, int iz);
    bool Free(int ix, int iz, std::span<const Keep> keep, Vec3 to);
    Vec3 CellCentre(int ix, int iz) const;

    const NavigationSystem* nav_ = nullptr;
    bool reset_ = false;
    // Per cell: 0 not asked yet, 1 ground, 2 no ground; shared by the planners on this mesh.
    std::shared_ptr<std::atomic<uint8_t>[]> ground_;
    // Working storage of the search, kept between plans.
    std::vector<float> cost_;
    std::vector<int> from_;
    // Per cell of the search box: 0 not looked at yet in this plan, 1 free, 2 kept out of.
    std::vector<uint8_t> free_;
    std::vector<std::pair<float, int>> open_;
    std::vector<Vec3> cells_;
    // The places of this plan that do not hold its start or goal.
    std::vector<Keep> kept_;
    // The places near the line Clear is looking along.
    std::vector<Keep> near_;
};

}  // namespace bs
