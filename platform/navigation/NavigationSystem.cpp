#include "platform/navigation/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Backends.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace bs {
namespace {

// Half size of the box searched for the mesh point nearest a destination: a destination well off
// the mesh still goes to the nearest point of it.
const Vec3 kDestinationExtents{50, 20, 50};
// Half size of the box searched when placing an agent at its object.
const Vec3 kPlaceExtents{2, 4, 2};
// An agent this close to the end of its corridor has arrived even with no stopping distance (the
// crowd eases in and would otherwise creep for seconds); it is set down on the goal itself.
constexpr float kArriveDistance = 0.05f;
// Extra room kept between a goal and the mesh's edge beyond the agent's radius.
constexpr float kWallMargin = 0.05f;
// Squared distance between an agent's object and where we last put it beyond which something
// else has moved the object (a teleport); smaller nudges, such as a body settling on the floor,
// are overridden by the agent.
constexpr float kMovedBySomeoneElse = 0.5f * 0.5f;
// Squared distance within which a new destination is the one already set.
constexpr float kSameGoal = 0.01f * 0.01f;
// Below this horizontal speed the agent keeps its heading.
constexpr float kTurnMinSpeed = 0.05f;

// Turns the triangles from `first` on so that each faces away from `centre` (the collider's
// middle), which makes every shape's top counter-clockwise seen from above whatever winding
// it came in; flat shapes through the centre face up.
void OrientOutwards(std::vector<Vec3>& tris, size_t first, Vec3 centre) {
    for (size_t i = first; i + 2 < tris.size(); i += 3) {
        Vec3& a = tris[i];
        Vec3& b = tris[i + 1];
        Vec3& c = tris[i + 2];
        Vec3 n = glm::cross(b - a, c - a);
        Vec3 offset = (a + b + c) / 3.0f - centre;
        float d = glm::dot(n, offset);
        float tolerance = 1e-5f * glm::length(n) * (glm::length(offset) + 1.0f);
        bool flip = std::abs(d) > tolerance ? d < 0 : n.y < 0;
        if (flip) std::swap(b, c);
    }
}

float WrapAngle(float radians) {
    while (radians > kPi) radians -= 2 * kPi;
    while (radians < -kPi) radians += 2 * kPi;
    return radians;
}

NavAgentParams ParamsOf(const NavMeshAgent& a, const NavBuildSettings& built) {
    NavAgentParams p;
    // The mesh is already shrunk by the build radius; a wider crowd radius would keep agents off
    // the mesh's edges (goals there included).
    p.radius = std::clamp(a.radius, 0.01f, built.agentRadius);
    p.height = std::max(a.height, 0.01f);
    p.maxSpeed = a.isStopped ? 0.0f : std::max(a.speed, 0.0f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    return p;
}

}  // namespace

std::optional<std::string> NavBuildBudget::Add(const Vec3* corners, size_t count, bool floor) {
    static const char* const kAxis[] = {"x", "y", "z"};
    const float cell = settings_.cellSize;
    if (!(cell > 0)) return std::string("a navmesh cell size of zero");
    for (size_t i = 0; i + 2 < count; i += 3) {
        const Vec3 a = glm::min(glm::min(corners[i], corners[i + 1]), corners[i + 2]);
        const Vec3 b = glm::max(glm::max(corners[i], corners[i + 1]), corners[i + 2]);
        for (int k = 0; k < 3; ++k) {
            // Written so that a NaN fails too.
            if (a[k] >= -kMaxNavReach && b[k] <= kMaxNavReach) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "a floor or obstacle reaching %g m from the origin on %s; the navmesh takes them up to %g m",
                          static_cast<double>(std::max(std::abs(a[k]), std::abs(b[k]))), kAxis[k],
                          static_cast<double>(kMaxNavReach));
            return std::string(text);
        }
        covered_ += (std::floor((b.x - a.x) / cell) + 1.0) * (std::floor((b.z - a.z) / cell) + 1.0);
        if (floor) {
            lo_ = anyFloor_ ? glm::min(lo_, a) : a;
            hi_ = anyFloor_ ? glm::max(hi_, b) : b;
            anyFloor_ = true;
        }
    }
    // The build's grid spans the floors and a cell more on each side.
    const double cells =
        anyFloor_ ? (std::ceil((hi_.x - lo_.x) / cell) + 3.0) * (std::ceil((hi_.z - lo_.z) / cell) + 3.0) : 0.0;
    if (cells > static_cast<double>(kMaxNavCells))
        return "floors spanning " + std::to_string(static_cast<long>(cells)) + " navmesh cells; the limit is " +
               std::to_string(kMaxNavCells);
    if (covered_ > static_cast<double>(kMaxNavRasterCells))
        return "floors and obstacles covering " + std::to_string(static_cast<long>(covered_)) +
               " navmesh cells between them; the limit is " + std::to_string(kMaxNavRasterCells);
    return {};
}

std::optional<std::string> NavBuildTooLarge(const NavBuildInput& input, const NavBuildSettings& s) {
    NavBuildBudget budget(s);
    if (auto e = budget.Add(input.walkable.data(), input.walkable.size(), true)) return e;
    return budget.Add(input.blocked.data(), input.blocked.size(), false);
}

namespace {

// A data file's floors and obstacles, as placed by the file, are held to the navmesh's limits
// when it is read (in `validate` too), so that a file that reads cleanly builds. The colliders
// are as the file places them, before any creation step has run.
std::optional<std::pair<size_t, std::string>> CheckNavWork(const std::vector<const Component*>& made) {
    NavBuildBudget budget{NavBuildSettings{}};
    std::vector<Vec3> corners;
    for (size_t i = 0; i < made.size(); ++i) {
        const auto* c = dynamic_cast<const Collider*>(made[i]);
        if (!c || !c->enabled() || (!c->walkable && !c->navObstacle)) continue;
        corners.clear();
        c->AppendWorldTriangles(corners);
        if (auto e = budget.Add(corners.data(), corners.size(), !c->navObstacle)) return std::make_pair(i, *e);
    }
    return {};
}

const bool kNavCheckRegistered = [] {
    Assets::RegisterBuildChecker(&CheckNavWork);
    return true;
}();

}  // namespace

NavigationSystem::NavigationSystem(World& world, std::unique_ptr<NavMeshBackend> backend)
    : Subsystem(world), backend_(std::move(backend)) {
    (void)kNavCheckRegistered;
}

NavigationSystem::~NavigationSystem() = default;

std::unique_ptr<NavigationSystem> NavigationSystem::Make(World& world, const WorldConfig& config) {
    const auto make = BackendsFor(config).navMesh;
    if (!make) return nullptr;
    return std::make_unique<NavigationSystem>(world, make());
}

bool NavigationSystem::hasNavMesh() const { return backend_->hasMesh(); }

std::shared_ptr<const void> NavigationSystem::meshSource() const { return backend_->meshSource(); }

bool NavigationSystem::SamplePosition(Vec3 position, float maxDistance, Vec3& out) const {
    if (!backend_->hasMesh() || maxDistance < 0) return false;
    Vec3 found;
    if (!backend_->NearestPoint(position, Vec3(maxDistance), found)) return false;
    if (glm::length(found - position) > maxDistance) return false;
    out = found;
    return true;
}

bool NavigationSystem::FindPath(Vec3 from, Vec3 to, float maxDistance, std::vector<Vec3>& corners) const {
    corners.clear();
    if (!backend_->hasMesh() || maxDistance < 0) return false;
    return backend_->FindPath(from, to, Vec3(maxDistance), corners);
}

void NavigationSystem::CollectGeometry(NavBuildInput& input) const {
    // Whether each kind of component met so far is a collider. A scene's thousand objects carry
    // a handful of kinds, and asking every component costs a cast that fails for most of them.
    std::vector<std::pair<const TypeInfo*, bool>> kinds;
    auto isCollider = [&](const Component& c) {
        const TypeInfo* type = &c.type();
        for (const auto& [kind, collider] : kinds)
            if (kind == type) return collider;
        const bool collider = dynamic_cast<const Collider*>(&c) != nullptr;
        kinds.emplace_back(type, collider);
        return collider;
    };
    for (SceneObject* o : world().objects()) {
        if (!o->activeInHierarchy() || o->destroyQueued()) continue;
        for (const auto& component : o->components()) {
            if (!isCollider(*component)) continue;
            auto* c = static_cast<Collider*>(component.get());
            if (!c->isActiveAndEnabled()) continue;
            Bounds bounds = c->WorldBounds();
            if (c->navObstacle) {
                size_t first = input.blocked.size();
                c->AppendWorldTriangles(input.blocked);
                OrientOutwards(input.blocked, first, bounds.center());
                input.blockedBoxes.push_back(bounds.min);
                input.blockedBoxes.push_back(bounds.max);
            } else if (c->walkable) {
                size_t first = input.walkable.size();
                c->AppendWorldTriangles(input.walkable);
                OrientOutwards(input.walkable, first, bounds.center());
            }
        }
    }
}

void NavigationSystem::Rebuild() {
    for (NavMeshAgent* a : agents_) Unplace(*a);
    backend_->Clear();

    // A load that ran out of memory ends the run (it has said so); what it made half-way is no
    // level to walk on.
    if (world().outOfMemory()) return;
    NavBuildInput input;
    CollectGeometry(input);
    if (input.walkable.empty()) {
        // A scene that could not be loaded has said so already; it has nothing to walk on either.
        if (world().objects().empty()) return;
        log::Warn("navigation: no walkable collider in scene \"" + world().sceneName() + "\", no navmesh built");
        return;
    }
    if (auto tooLarge = NavBuildTooLarge(input, settings)) {
        log::Error("navigation: no navmesh for scene \"" + world().sceneName() + "\": " + *tooLarge);
        return;
    }
    std::string error;
    if (!backend_->Build(input, settings, error)) {
        log::Error("navigation: navmesh build failed for scene \"" + world().sceneName() + "\": " + error);
        return;
    }
    log::Info("navigation: navmesh of " + std::to_string(backend_->polygonCount()) + " polygons for scene \"" +
              world().sceneName() + "\"");
    for (NavMeshAgent* a : agents_) {
        bool resume = a->moving_;
        Place(*a);
        if (resume) RequestDestination(*a, a->destination_);
    }
}

void NavigationSystem::SceneUnloading() {
    for (NavMeshAgent* a : agents_) Unplace(*a);
    backend_->Clear();
}

void NavigationSystem::SceneLoaded() { Rebuild(); }

void NavigationSystem::Shutdown() {
    for (NavMeshAgent* a : agents_) Unplace(*a);
    backend_->Clear();
}

void NavigationSystem::Register(NavMeshAgent& agent) {
    if (agent.listed_) return;
    agent.listed_ = true;
    agents_.Append(&agent);
    Place(agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    if (!agent.listed_) return;
    Unplace(agent);
    agents_.Remove(&agent);
    agent.listed_ = false;
}

void NavigationSystem::Place(NavMeshAgent& agent) {
    agent.moving_ = agent.planning_ = agent.requestFresh_ = agent.arrived_ = false;
    agent.velocity_ = Vec3(0);
    agent.remaining_ = 0;
    if (agent.crowdIndex_ >= 0 || !backend_->hasMesh()) return;
    Vec3 at = agent.gameObject().position();
    Vec3 onMesh;
    if (!backend_->NearestPoint(at, kPlaceExtents, onMesh)) {
        log::Warn("navigation: agent \"" + agent.gameObject().name + "\" is not near the navmesh, it stays put");
        return;
    }
    NavAgentParams params = ParamsOf(agent, settings);
    agent.crowdIndex_ = backend_->AddAgent(onMesh, params);
    if (agent.crowdIndex_ < 0) {
        log::Warn("navigation: crowd is full, agent \"" + agent.gameObject().name + "\" stays put");
        return;
    }
    agent.appliedSpeed_ = agent.speed;
    agent.appliedAcceleration_ = agent.acceleration;
    agent.appliedRadius_ = agent.radius;
    agent.appliedHeight_ = agent.height;
    agent.appliedStopped_ = agent.isStopped;
    agent.gameObject().SetPosition(onMesh);
    agent.placedAt_ = onMesh;
}

void NavigationSystem::Unplace(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) backend_->RemoveAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.planning_ = agent.requestFresh_ = false;
    agent.velocity_ = Vec3(0);
}

bool NavigationSystem::RequestDestination(NavMeshAgent& agent, Vec3 target) {
    if (agent.crowdIndex_ < 0) return false;
    // Game code sets the same destination every frame; that keeps the walk (or the arrival)
    // rather than planning again. The very same point needs no search of the mesh either.
    const bool keeping = agent.hasDestination_ && (agent.moving_ || agent.arrived_);
    if (keeping && target == agent.requested_) return true;
    Vec3 goal;
    float clearance = ParamsOf(agent, settings).radius + kWallMargin;
    if (!backend_->NearestOpenPoint(target, kDestinationExtents, clearance, goal)) return false;
    if (keeping && SqrMagnitude(goal - agent.destination_) <= kSameGoal) {
        agent.requested_ = target;
        return true;
    }
    if (!backend_->RequestMove(agent.crowdIndex_, goal)) return false;
    agent.requested_ = target;
    agent.arrived_ = false;
    agent.destination_ = goal;
    agent.hasDestination_ = true;
    agent.requestFresh_ = agent.planning_ = agent.moving_ = true;
    agent.remaining_ = glm::length(goal - agent.gameObject().position());
    return true;
}

void NavigationSystem::StopAgent(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) backend_->StopAgent(agent.crowdIndex_);
    agent.moving_ = agent.planning_ = agent.requestFresh_ = agent.arrived_ = false;
    agent.velocity_ = Vec3(0);
    agent.remaining_ = 0;
}

void NavigationSystem::WarpAgent(NavMeshAgent& agent, Vec3 position) {
    if (!agent.listed_ || !backend_->hasMesh()) {
        agent.gameObject().SetPosition(position);
        return;
    }
    Unplace(agent);
    agent.gameObject().SetPosition(position);
    Place(agent);
}

void NavigationSystem::ApplyParams(NavMeshAgent& a) {
    if (a.speed == a.appliedSpeed_ && a.acceleration == a.appliedAcceleration_ && a.radius == a.appliedRadius_ &&
        a.height == a.appliedHeight_ && a.isStopped == a.appliedStopped_)
        return;
    backend_->SetAgentParams(a.crowdIndex_, ParamsOf(a, settings));
    if (a.isStopped && !a.appliedStopped_) backend_->HaltAgent(a.crowdIndex_);
    a.appliedSpeed_ = a.speed;
    a.appliedAcceleration_ = a.acceleration;
    a.appliedRadius_ = a.radius;
    a.appliedHeight_ = a.height;
    a.appliedStopped_ = a.isStopped;
}

void NavigationSystem::LateUpdate(float dt) {
    // A paused clock moves nobody and plans nothing.
    if (!backend_->hasMesh() || agents_.empty() || dt <= 0) return;
    agents_.ForEach([&](NavMeshAgent* a) {
        if (a->crowdIndex_ < 0) return;
        // Moved by its transform since we last placed it (a teleport by game code): follow, and
        // keep heading for the same destination.
        if (SqrMagnitude(a->gameObject().position() - a->placedAt_) > kMovedBySomeoneElse) {
            bool resume = a->moving_;
            Unplace(*a);
            Place(*a);
            if (resume) RequestDestination(*a, a->destination_);
            if (a->crowdIndex_ < 0) return;
        }
        ApplyParams(*a);
    });

    backend_->Update(dt);

    agents_.ForEach([&](NavMeshAgent* a) {
        if (a->crowdIndex_ < 0) return;
        NavAgentState st = backend_->AgentState(a->crowdIndex_);
        a->requestFresh_ = false;
        a->velocity_ = Vec3(0);
        if (a->moving_) {
            if (st.failed) {
                backend_->StopAgent(a->crowdIndex_);
                a->moving_ = a->planning_ = false;
            } else if (st.planning) {
                a->planning_ = true;
                a->remaining_ = glm::length(a->destination_ - st.position);
                if (!a->isStopped) a->velocity_ = st.velocity;
            } else if (st.hasPath) {
                a->planning_ = false;
                a->remaining_ = st.remaining;
                float stopAt = std::max(a->stoppingDistance, 0.0f);
                if (a->remaining_ <= std::max(stopAt, kArriveDistance)) {
                    if (a->remaining_ > stopAt) {
                        // Set down on the goal rather than creep the last few centimetres.
                        backend_->NudgeAgent(a->crowdIndex_, st.target);
                        st.position = backend_->AgentState(a->crowdIndex_).position;
                        a->remaining_ = glm::length(st.target - st.position);
                    }
                    backend_->StopAgent(a->crowdIndex_);
                    a->moving_ = false;
                    a->arrived_ = true;
                } else if (!a->isStopped) {
                    a->velocity_ = st.velocity;
                }
            } else {
                a->moving_ = a->planning_ = false;
            }
        }

        SceneObject& o = a->gameObject();
        o.SetPosition(st.position);
        a->placedAt_ = o.position();

        Vec3 v = a->velocity_;
        float flatSpeed = std::sqrt(v.x * v.x + v.z * v.z);
        if (flatSpeed > kTurnMinSpeed && a->angularSpeed > 0) {
            Vec3 f = o.rotation() * Vec3(0, 0, 1);
            float yaw = std::atan2(f.x, f.z);
            float delta = WrapAngle(std::atan2(v.x, v.z) - yaw);
            float maxTurn = glm::radians(a->angularSpeed) * dt;
            delta = std::clamp(delta, -maxTurn, maxTurn);
            o.SetRotation(glm::angleAxis(yaw + delta, Vec3(0, 1, 0)));
        }
    });
}

BS_REGISTER_SUBSYSTEM(NavigationSystem, Navigation)

}  // namespace bs
