#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bs {

class NavigationSystem;

/// Walks its object over the level's navmesh as one member of the navigation crowd.
///
/// Joins the crowd when enabled on an active object (at the object's position, snapped to the
/// mesh) and leaves it when disabled; re-enabling places it wherever its object was moved to
/// meanwhile, and moving the object through its transform while enabled moves the agent there
/// too (still heading for its destination). The navigation system writes the crowd's position back to the object after every
/// frame's late step (the object's y follows the mesh) and turns the object to face its motion.
class NavMeshAgent : public Component {
public:
    /// Top speed in metres per second.
    float speed = 3.5f;
    /// Turning rate in degrees per second while facing the direction of motion.
    float angularSpeed = 120;
    /// Metres per second squared, for speeding up and slowing down.
    float acceleration = 8;
    /// The agent stops once its remaining distance is at most this.
    float stoppingDistance = 0;
    float radius = 0.5f;
    float height = 2;
    /// Slow down when nearing the destination (the crowd always eases into the last metre).
    bool autoBraking = true;
    /// Holds the agent in place while keeping its path; clear it to go on.
    bool isStopped = false;

    /// Heads for the point of the navmesh nearest to `target` (kept a radius off the mesh's
    /// edge). Setting the destination already set (walking to it or arrived there) changes
    /// nothing, so it may be called every frame. False (and no move) when there is no navmesh,
    /// the agent is not on it, or nothing of the mesh is near the target.
    bool SetDestination(Vec3 target);
    /// Where the agent was last sent (the point on the mesh), or its position with no request.
    Vec3 destination() const;
    /// True from SetDestination until the crowd has planned a path (at least one update).
    bool pathPending() const;
    /// Moving along a planned path (false before planning, after arrival and after ResetPath).
    bool hasPath() const;
    /// Distance along the planned corridor to the destination; straight-line while planning.
    float remainingDistance() const;
    /// Current velocity; zero when arrived, stopped or off the mesh.
    Vec3 velocity() const;
    /// Placed in the crowd on a navmesh.
    bool isOnNavMesh() const;
    /// Moves the agent (and its object) to the mesh point nearest `position`, dropping its path.
    void Warp(Vec3 position);
    /// Drops the current path; the agent comes to rest where it is.
    void ResetPath();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavigationSystem;
    // Crowd slot, or -1 while not placed on a mesh.
    int crowdIndex_ = -1;
    // Index in the system's agent list, or -1 while not registered.
    bool listed_ = false;  // in the navigation system's agents
    // Where the system last put the object, to notice moves made through the transform.
    Vec3 placedAt_{0};
    Vec3 destination_{0};
    bool hasDestination_ = false;
    // The point asked for that gave destination_ (before it was moved onto the mesh).
    Vec3 requested_{0};
    // Set by SetDestination, cleared by the first crowd update after it.
    bool requestFresh_ = false;
    bool planning_ = false;
    bool moving_ = false;
    // Came to rest at destination_ (until a new destination, ResetPath or a new placement).
    bool arrived_ = false;
    float remaining_ = 0;
    Vec3 velocity_{0};
    // The parameters last handed to the crowd, to notice changes to the public fields.
    float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
    bool appliedStopped_ = false;
    // The world's navigation system once found (game code sets destinations every frame; a
    // world keeps its systems as long as it lives).
    NavigationSystem* nav_ = nullptr;
    NavigationSystem* Nav();
};

}  // namespace bs
