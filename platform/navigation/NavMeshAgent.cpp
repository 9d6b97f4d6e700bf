/*
 * The agent holds settings and the last known state, while the navigation system does the work.
 * Requests go out through Nav(), and the system, as a friend, writes the private fields that the
 * getters read. Results therefore change when a request is made and at the system's late update,
 * not continuously.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/engine/World.h"
#include "platform/navigation/NavigationSystem.h"

namespace bs {

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("isStopped", &NavMeshAgent::isStopped);
}
BS_REGISTER_COMPONENT(NavMeshAgent)

void NavMeshAgent::OnEnable() {
    if (auto* nav = world().System<NavigationSystem>()) nav->Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (auto* nav = world().System<NavigationSystem>()) nav->Unregister(*this);
}

NavigationSystem* NavMeshAgent::Nav() {
    // A null result is not kept, so the lookup is tried again on the next call.
    if (!nav_) nav_ = world().System<NavigationSystem>();
    return nav_;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    auto* nav = Nav();
    return nav && nav->RequestDestination(*this, target);
}

Vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : gameObject().position(); }

// A new request sets both flags; the next crowd update clears the first, and planning_ alone then
// holds the answer.
bool NavMeshAgent::pathPending() const { return requestFresh_ || planning_; }

bool NavMeshAgent::hasPath() const { return crowdIndex_ >= 0 && moving_ && !pathPending(); }

float NavMeshAgent::remainingDistance() const { return remaining_; }

Vec3 NavMeshAgent::velocity() const { return velocity_; }

bool NavMeshAgent::isOnNavMesh() const { return crowdIndex_ >= 0; }

void NavMeshAgent::Warp(Vec3 position) {
    // Without a navigation system the object goes to the exact position, with no snapping to a
    // mesh.
    if (auto* nav = Nav())
        nav->WarpAgent(*this, position);
    else
        gameObject().SetPosition(position);
}

void NavMeshAgent::ResetPath() {
    if (auto* nav = Nav()) nav->StopAgent(*this);
}

}  // namespace bs
