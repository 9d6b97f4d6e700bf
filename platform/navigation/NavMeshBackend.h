#pragma once
// The navmesh builder and crowd behind NavigationSystem, in engine terms only. The Recast/Detour
// implementation lives in platform/backends/navigation/.
#include <memory>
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

/// The Recast/Detour implementation. An agent stopped with no move target, whose obstacle
/// avoidance can only answer zero, is given its parameters without avoidance for the update;
/// with `skipRestingAvoidance` false every agent is avoided every time (the same results, more
/// slowly: for checking that they are the same).
std::unique_ptr<NavMeshBackend> MakeDetourNavMeshBackend(bool skipRestingAvoidance = true);

}  // namespace bs
