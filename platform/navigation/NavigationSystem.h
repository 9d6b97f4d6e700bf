#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/PassList.h"
#include "platform/engine/Subsystem.h"
#include "platform/navigation/NavMeshBackend.h"

namespace bs {

class NavMeshAgent;

/// Owns the level's navmesh and the crowd of agents walking it.
///
/// SceneLoaded (and Rebuild) gathers the triangles of every enabled collider marked `walkable` on
/// an active object and cuts out those marked `navObstacle`; a level without walkable colliders
/// gets no navmesh (logged once per build) and its agents stay put. LateUpdate steps the crowd
/// and moves the agents' objects.
class NavigationSystem : public Subsystem {
public:
    NavigationSystem(World& world, std::unique_ptr<NavMeshBackend> backend);
    ~NavigationSystem() override;
    /// On the world's navmesh backend (platform/engine/Backends.h); nullptr without one.
    static std::unique_ptr<NavigationSystem> Make(World& world, const WorldConfig& config);

    bool hasNavMesh() const;
    /// What the navmesh was made from, the same object for every world whose scene gave the
    /// same geometry (see NavMeshBackend::meshSource); empty without a navmesh.
    std::shared_ptr<const void> meshSource() const;
    /// The mesh point nearest `position` no farther than `maxDistance`.
    bool SamplePosition(Vec3 position, float maxDistance, Vec3& out) const;
    /// The corners of the shortest walk over the mesh from `from` to `to` (both within
    /// `maxDistance` of the mesh), the end included; see NavMeshBackend::FindPath. False (and
    /// `corners` empty) without a mesh or when an end is off it.
    bool FindPath(Vec3 from, Vec3 to, float maxDistance, std::vector<Vec3>& corners) const;
    /// Builds the navmesh again from the scene as it is now; agents are placed again.
    void Rebuild();

    /// Build parameters used by the next build.
    NavBuildSettings settings;

    void LateUpdate(float dt) override;
    void SceneUnloading() override;
    void SceneLoaded() override;
    void Shutdown() override;

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    /// Puts a registered agent into the crowd at its object's position.
    void Place(NavMeshAgent& agent);
    void Unplace(NavMeshAgent& agent);
    bool RequestDestination(NavMeshAgent& agent, Vec3 target);
    void StopAgent(NavMeshAgent& agent);
    void WarpAgent(NavMeshAgent& agent, Vec3 position);
    void ApplyParams(NavMeshAgent& agent);
    void CollectGeometry(NavBuildInput& input) const;

    std::unique_ptr<NavMeshBackend> backend_;
    PassList<NavMeshAgent> agents_;
};

}  // namespace bs
