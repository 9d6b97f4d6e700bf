#pragma once
// The navmesh builder and crowd behind NavigationSystem, in engine terms only. The Recast/Detour
// implementation lives in platform/backends/navigation/ and is registered with the other
// backends (platform/engine/Backends.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace bs {

struct NavBuildSettings {
    float cellSize = 0.2f;
    float cellHeight = 0.2f;
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float maxSlopeDegrees = 45;
    int maxAgents = 64;
    float maxAgentRadius = 2.0f;
};

/// World-space geometry for one build.
struct NavBuildInput {
    /// Walkable surface triangles, 3 vertices each, counter-clockwise seen from outside.
    std::vector<Vec3> walkable;
    /// Solid triangles agents cannot stand on (obstacles), rasterised as blocked.
    std::vector<Vec3> blocked;
    /// Boxes (min, max pairs) cut out of the mesh.
    std::vector<Vec3> blockedBoxes;
};

/// What one navmesh build may take on, so that no level can make it run for minutes or take
/// gigabytes (Recast allocates by the area the floors span and the cells each triangle covers).
/// At these limits a build stays under a second and 200 MB (bench_navigation measures it).
/// Every floor and obstacle lies within this many metres of the origin on each axis; a data
/// file's collider is checked for it when the file is read.
inline constexpr float kMaxNavReach = 128;
/// Grid columns of one build (the span of all floors, in cells of `cellSize`).
inline constexpr long kMaxNavCells = 1L << 21;
/// Cells covered by the triangles of one build, each counted by the box round it: many floors
/// stacked over the same ground add up.
inline constexpr long kMaxNavRasterCells = 1L << 23;

/// What a build takes on, added up a shape at a time against the limits above: the build
/// checks its whole input with it, and a data file's load its floors and obstacles one by one.
class NavBuildBudget {
public:
    explicit NavBuildBudget(const NavBuildSettings& settings) : settings_(settings) {}
    /// Takes on `count` corners (three a triangle) of a floor, or of an obstacle; why the build
    /// would now go past a limit, as one line naming it, or nothing.
    std::optional<std::string> Add(const Vec3* corners, size_t count, bool floor);

private:
    NavBuildSettings settings_;
    Vec3 lo_{0}, hi_{0};
    bool anyFloor_ = false;
    double covered_ = 0;
};

/// Why a build of `input` would go past the limits above, or nothing. Looks only at the input,
/// so it runs before anything is allocated.
std::optional<std::string> NavBuildTooLarge(const NavBuildInput& input, const NavBuildSettings& settings);

struct NavAgentParams {
    float radius = 0.5f, height = 2, maxSpeed = 3.5f, maxAcceleration = 8;
};

/// What the crowd reports for one agent after an update.
struct NavAgentState {
    Vec3 position{0};
    Vec3 velocity{0};
    /// A path request is still queued or being searched.
    bool planning = false;
    /// A path is planned and being followed.
    bool hasPath = false;
    /// The path request failed.
    bool failed = false;
    /// Distance along the corridor to its end (or straight line with no corners).
    float remaining = 0;
    /// The end of the corridor (the reachable destination).
    Vec3 target{0};
};

class NavMeshBackend {
public:
    virtual ~NavMeshBackend() = default;

    /// Builds mesh, query and crowd; on failure leaves no mesh and sets `error`.
    virtual bool Build(const NavBuildInput& input, const NavBuildSettings& settings, std::string& error) = 0;
    virtual void Clear() = 0;
    virtual bool hasMesh() const = 0;
    /// Number of polygons in the mesh (0 without one).
    virtual int polygonCount() const = 0;
    /// What the mesh was made from, as one shared object: meshes built from the same input are
    /// made from the same one while the process keeps it, so anything worked out from a mesh
    /// alone can be kept by it. Empty without a mesh.
    virtual std::shared_ptr<const void> meshSource() const = 0;

    /// The mesh point nearest `p` within a box of half size `extents`.
    virtual bool NearestPoint(Vec3 p, Vec3 extents, Vec3& out) const = 0;

    /// Like NearestPoint, then moved up to `clearance` away from the mesh's edges where there
    /// is room: a goal on the very edge cannot be reached by an agent that keeps off walls.
    virtual bool NearestOpenPoint(Vec3 p, Vec3 extents, float clearance, Vec3& out) const = 0;

    /// The corners of the shortest path over the mesh from near `from` to near `to` (both
    /// looked up within `extents`), the end included, appended to `corners` after clearing it.
    /// When `to` cannot be reached the path ends at the reachable point closest to it. False
    /// when either end is off the mesh.
    virtual bool FindPath(Vec3 from, Vec3 to, Vec3 extents, std::vector<Vec3>& corners) const = 0;

    /// Adds an agent at the mesh point nearest `position`; -1 when none is near or crowd is full.
    virtual int AddAgent(Vec3 position, const NavAgentParams& params) = 0;
    virtual void RemoveAgent(int index) = 0;
    virtual void SetAgentParams(int index, const NavAgentParams& params) = 0;
    /// Requests a path to `target` (already a mesh point).
    virtual bool RequestMove(int index, Vec3 target) = 0;
    /// Drops the agent's target and brings it to rest at once.
    virtual void StopAgent(int index) = 0;
    /// Zeroes the agent's velocity, keeping its target.
    virtual void HaltAgent(int index) = 0;
    /// Moves the agent along the mesh surface to `position` (a short step, e.g. onto its goal).
    virtual void NudgeAgent(int index, Vec3 position) = 0;
    virtual void Update(float dt) = 0;
    virtual NavAgentState AgentState(int index) const = 0;
    /// How many agents the last update left out of obstacle avoidance, its answer for them being
    /// known (for tests).
    virtual int restingSkipped() const { return 0; }
};

/// The Recast/Detour implementation (tests that compare its two ways of updating make it
/// directly; worlds get it from their backends). An agent stopped with no move target, whose
/// obstacle avoidance can only answer zero, is given its parameters without avoidance for the
/// update; with `skipRestingAvoidance` false every agent is avoided every time (the same results, more
/// slowly: for checking that they are the same).
std::unique_ptr<NavMeshBackend> MakeDetourNavMeshBackend(bool skipRestingAvoidance = true);

}  // namespace bs
