#include "pilot/Pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "agents/AIManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/engine/World.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"

namespace bs {
namespace {

// Within this of a path corner the pilot steers at the next one.
constexpr float kCornerReached = 0.35f;
// Closer than this to its destination the pilot eases off the stick so it does not overshoot.
constexpr float kEaseOff = 0.6f;
// The least deflection that still moves the worker (the motor's dead zone is 0.1).
constexpr float kLeastStick = 0.3f;
// How far off the mesh a path end may lie (tower and pad centres sit in cut-out boxes).
constexpr float kPathSlack = 2.5f;
// The goal moved this far since the last search: search again at once.
constexpr float kGoalMoved = 0.5f;

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

}  // namespace

const char* PilotGoalName(PilotGoal goal) {
    switch (goal) {
        case PilotGoal::None: return "none";
        case PilotGoal::Start: return "start";
        case PilotGoal::Wait: return "wait";
        case PilotGoal::Tower: return "tower";
        case PilotGoal::Pad: return "pad";
        case PilotGoal::HealthTower: return "healthTower";
    }
    return "?";
}

Pilot::Pilot(World& world, PilotMode mode, PilotSettings settings)
    : Subsystem(world), mode_(mode), settings_(settings) {}

void Pilot::SceneCleared() {
    manager_ = {};
    crates_.clear();
    pad_ = {};
    path_.clear();
    healthTowerJudgedAt_ = -1e9;
    plannedFor_ = Vec3(1e9f);
    tapStage_ = 0;
}

void Pilot::FindRound() {
    if (seenLoads_ == world().sceneLoads() && manager_) return;
    seenLoads_ = world().sceneLoads();
    manager_ = world().FindFirst<MyGameManager>();
    crates_.clear();
    if (!manager_) return;
    // A crate is its solid box and its trip zone, both tagged, at one place: keep each place once.
    for (SceneObject* o : world().FindAllWithTag(tags::kEngel)) {
        const Vec3 p = Flat(o->position());
        const bool known = std::any_of(crates_.begin(), crates_.end(),
                                       [&](Vec3 c) { return FlatDistance(c, p) < 0.1f; });
        if (!known) crates_.push_back(p);
    }
}

void Pilot::Tap(bool ready) {
    Input& in = world().input;
    const double now = world().time.unscaledTime;
    Touch& t = in.touches[0];
    // Our finger is touch 0 only while the player's own input has no touch down.
    const bool ours = in.touchCount == 1 && t.fingerId == kPilotFinger;
    if (tapStage_ == 1) {
        if (in.touchCount == 0 || ours) {
            in.touchCount = 1;
            t.phase = TouchPhase::Ended;
            t.deltaPosition = Vec2(0);
            t.position = in.screenSize * 0.5f;
        }
        tapStage_ = 2;
        return;
    }
    if (tapStage_ == 2) {
        // Nobody else clears the input in a run without a script or a window.
        if (ours && t.phase == TouchPhase::Ended) in.touchCount = 0;
        tapStage_ = 0;
    }
    if (!ready || now < nextTapAt_ || in.touchCount != 0) return;
    // Into empty ground in the middle of the screen, as a person's first tap would land.
    in.touchCount = 1;
    t.fingerId = kPilotFinger;
    t.phase = TouchPhase::Began;
    t.position = in.screenSize * 0.5f;
    t.deltaPosition = Vec2(0);
    in.firstTouchBeganSinceStep = true;
    tapStage_ = 1;
    nextTapAt_ = now + settings_.tapInterval;
    ++taps_;
}

void Pilot::PollInput() {
    FindRound();
    MyGameManager* m = manager_.Get();
    stick_ = Vec2(0);
    if (!m) {
        goal_ = PilotGoal::None;
        Tap(false);
        return;
    }
    if (m->gameStarted == 0) {
        goal_ = PilotGoal::Start;
        Tap(m->ready);
        return;
    }
    Tap(false);
    if (m->gameState != GameState::Start) {
        goal_ = PilotGoal::None;
        return;
    }
    AIManager* worker = m->blueAIManager.Get();
    if (!worker || mode_ == PilotMode::Idle) {
        goal_ = PilotGoal::None;
        if (worker) world().input.joystick = Vec2(0);
        return;
    }
    Drive(*worker);
    world().input.joystick = stick_;
}

SceneObject* Pilot::NearestTower(AIManager& worker) const {
    const Vec3 p = worker.gameObject().position();
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    // The towers it may chop now are the ones standing with their tag; felled ones are hidden.
    for (const Ref<>& ref : worker.collectibleTowersTransform) {
        SceneObject* tower = ref.Get();
        if (!tower || !tower->activeInHierarchy() || tower->tag() != tags::kMyTower) continue;
        const float d = FlatDistance(p, tower->position());
        if (d < bestDistance) {
            bestDistance = d;
            best = tower;
        }
    }
    return best;
}

SceneObject* Pilot::ChoosePad(AIManager& worker) {
    if (SceneObject* kept = pad_.Get()) return kept;
    // Keep the two kinds of soldier level: the melee pad when melee soldiers are not ahead.
    SceneObject* melee = worker.spawnPointMelee.Get();
    SceneObject* ranged = worker.spawnPointRanged.Get();
    SceneObject* pad = worker.meleeCount <= worker.rangedCount ? (melee ? melee : ranged) : (ranged ? ranged : melee);
    pad_ = pad ? Ref<SceneObject>(*pad) : Ref<SceneObject>();
    return pad;
}

float Pilot::WalkLength(Vec3 from, Vec3 to) {
    auto* nav = world().System<NavigationSystem>();
    if (!nav || !nav->FindPath(from, to, kPathSlack, scratch_) || scratch_.empty()) return FlatDistance(from, to);
    float length = FlatDistance(from, scratch_.front());
    for (size_t i = 1; i < scratch_.size(); ++i) length += FlatDistance(scratch_[i - 1], scratch_[i]);
    return length + FlatDistance(scratch_.back(), to);
}

bool Pilot::HealthTowerWorthIt(AIManager& worker) {
    MyGameManager& m = *manager_.Get();
    SceneObject* hp = m.HPTower.Get();
    // The health tower can be taken once a round; calcHP marks that this worker has begun.
    if (!m.HPTowerIsActive || !hp || !hp->activeInHierarchy() || worker.calcHP != 0) return false;
    Nexus* own = worker.myNexus.Get();
    AIManager* rival = m.greenAIManager.Get();
    Nexus* rivalCore = rival ? rival->myNexus.Get() : nullptr;
    // It heals the chopper's core: worth it while either core could use the life.
    const bool ownCanUse = own && own->life < own->baseLife;
    const bool rivalCanUse = rivalCore && rivalCore->life < rivalCore->baseLife;
    if (!ownCanUse && !rivalCanUse) return false;
    if (!rival) return true;
    const double now = world().time.unscaledTime;
    if (now - healthTowerJudgedAt_ < settings_.replanInterval) return healthTowerWorth_;
    healthTowerJudgedAt_ = now;
    // The computer worker heads for it as soon as it shows: go only if we get there first.
    const Vec3 target = hp->position();
    auto* motor = worker.stickMotor.Get();
    const float ourSpeed = motor ? std::max(motor->moveSpeed, 0.1f) : 5.0f;
    auto* agent = rival->navMeshAgent.Get();
    const float rivalSpeed = agent ? std::max(agent->speed, 0.1f) : 3.5f;
    const float ours = WalkLength(worker.gameObject().position(), target) / ourSpeed;
    const float theirs = WalkLength(rival->gameObject().position(), target) / rivalSpeed;
    healthTowerWorth_ = ours <= theirs + settings_.healthTowerSlack;
    return healthTowerWorth_;
}

PilotGoal Pilot::Choose(AIManager& worker, SceneObject*& target) {
    target = nullptr;
    const int carried = worker.collectedBricks;
    const Nexus* own = worker.myNexus.Get();
    const bool attacked = own && own->isAttacked;
    if (HealthTowerWorthIt(worker)) {
        target = manager_->HPTower.Get();
        return PilotGoal::HealthTower;
    }
    SceneObject* tower = NearestTower(worker);
    const bool goHome = carried >= settings_.stacksPerTrip || (attacked && carried >= settings_.stacksWhenAttacked) ||
                        (!tower && carried >= 3);
    if (goHome) {
        target = ChoosePad(worker);
        if (target) return PilotGoal::Pad;
    }
    pad_ = {};
    target = tower;
    return tower ? PilotGoal::Tower : PilotGoal::Wait;
}

Vec3 Pilot::NextWaypoint(Vec3 from, Vec3 to, bool keepOffCrates) {
    Vec3 next = to;
    if (auto* nav = world().System<NavigationSystem>()) {
        const double now = world().time.unscaledTime;
        if (FlatDistance(plannedFor_, to) > kGoalMoved || now - planTime_ >= settings_.replanInterval) {
            if (!nav->FindPath(from, to, kPathSlack, path_)) path_.clear();
            plannedFor_ = to;
            planTime_ = now;
        }
        // Corners already reached drop off the front.
        while (!path_.empty() && (FlatDistance(from, path_.front()) < kCornerReached)) path_.erase(path_.begin());
        // The last corner is the mesh point nearest the goal; the goal itself may sit off the mesh.
        if (path_.size() > 1) next = path_.front();
    }
    if (!keepOffCrates) return next;
    // The first crate the straight line to `next` passes too close to: aim at the point where a
    // line from the worker touches the circle the worker keeps outside of, on the side it is
    // already on. Walking at that point, frame after frame, takes it round the crate.
    const float r = settings_.crateClearance + 0.3f;
    const Vec3 a = Flat(from), b = Flat(next);
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    if (len2 < 1e-6f) return next;
    const float len = std::sqrt(len2);
    float nearestAlong = std::numeric_limits<float>::infinity();
    Vec3 detour = next;
    for (Vec3 c : crates_) {
        const float t = glm::dot(c - a, ab) / len2;
        const Vec3 closest = a + ab * std::clamp(t, 0.0f, 1.0f);
        if (FlatDistance(closest, c) >= settings_.crateClearance) continue;
        const float along = t * len;
        if (along >= nearestAlong) continue;
        nearestAlong = along;
        Vec3 side(-ab.z / len, 0, ab.x / len);
        if (glm::dot(a - c, side) < 0) side = -side;
        const float d = FlatDistance(a, c);
        Vec3 aim;
        if (d <= r + 0.05f) {
            // On the circle already: walk round it toward the waypoint, leaning a little out.
            const Vec3 u = (a - c) / std::max(d, 1e-3f);
            Vec3 round(-u.z, 0, u.x);
            if (glm::dot(round, ab) < 0) round = -round;
            aim = a + glm::normalize(round + u * 0.2f);
        } else {
            const Vec3 u = (a - c) / d;
            const float angle = std::acos(r / d);
            const float cs = std::cos(angle), sn = std::sin(angle);
            Vec3 touch1 = c + r * Vec3(u.x * cs - u.z * sn, 0, u.x * sn + u.z * cs);
            Vec3 touch2 = c + r * Vec3(u.x * cs + u.z * sn, 0, -u.x * sn + u.z * cs);
            aim = glm::dot(touch1 - c, side) >= glm::dot(touch2 - c, side) ? touch1 : touch2;
        }
        detour = Vec3(aim.x, next.y, aim.z);
    }
    return detour;
}

void Pilot::Drive(AIManager& worker) {
    TwinStickMotor* motor = worker.stickMotor.Get();
    if (!motor || !motor->canMove) {
        // Chopping, pouring bricks into the base, or down: the stick does nothing now.
        goal_ = PilotGoal::Wait;
        return;
    }
    SceneObject* target = nullptr;
    const PilotGoal goal = Choose(worker, target);
    if (goal != goal_) plannedFor_ = Vec3(1e9f);
    goal_ = goal;
    if (!target) return;
    const Vec3 here = worker.gameObject().position();
    destination_ = target->position();
    const bool canTrip = worker.collectedBricks >= settings_.stacksThatTrip;
    waypoint_ = NextWaypoint(here, destination_, canTrip);
    const Vec3 toward = Flat(waypoint_ - here);
    stick_ = motor->StickToward(toward);
    const float left = FlatDistance(here, destination_);
    if (waypoint_ == destination_ && left < kEaseOff) stick_ *= std::max(kLeastStick, left / kEaseOff);
}

}  // namespace bs
