#include "pilot/Pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "agents/AIManager.h"
#include "agents/Carrying.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "match/tester.h"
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
// Nearer than this to its destination the pilot has arrived.
constexpr float kArrived = 0.15f;
// The least deflection that still moves the worker (the motor's dead zone is 0.1).
constexpr float kLeastStick = 0.3f;
// How far off the mesh a path end may lie (tower and pad centres sit in cut-out boxes).
constexpr float kPathSlack = 2.5f;
// The goal moved this far since the last search: search again at once.
constexpr float kGoalMoved = 0.5f;

Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

// The novice's dice are a stream of their own, apart from the world's (seeded by the same seed).
uint32_t NoviceSeed(uint32_t roundSeed) { return roundSeed ^ 0x6e6f7669u; }

}  // namespace

const char* PilotModeName(PilotMode mode) {
    switch (mode) {
        case PilotMode::Autoplay: return "autoplay";
        case PilotMode::Novice: return "novice";
        case PilotMode::Idle: return "idle";
    }
    return "?";
}

std::optional<PilotMode> PilotModeFromName(std::string_view name) {
    for (PilotMode mode : {PilotMode::Autoplay, PilotMode::Novice, PilotMode::Idle})
        if (name == PilotModeName(mode)) return mode;
    return std::nullopt;
}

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
    : Subsystem(world), mode_(mode), settings_(settings), dice_(NoviceSeed(world.config().seed)) {}

void Pilot::SceneCleared() {
    manager_ = {};
    crates_.clear();
    pad_ = {};
    path_.clear();
    healthTowerJudgedAt_ = -1e9;
    plannedFor_ = Vec3(1e9f);
    tapStage_ = 0;
    // A new round: the novice starts it as slowly as the last one.
    startAt_ = reactUntil_ = aimUntil_ = -1;
    reactedTo_ = tower_ = {};
    tripStacks_ = lastCarried_ = 0;
    healthTowerChosen_ = false;
}

void Pilot::FindRound() {
    if (seenLoads_ == world().sceneLoads() && manager_) return;
    seenLoads_ = world().sceneLoads();
    manager_ = world().FindFirst<MyGameManager>();
    planner_.Reset(world().System<NavigationSystem>());
    clock_ = {};
    if (tester* panel = world().FindFirst<tester>()) clock_ = Ref<tester>(*panel);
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
    if (!CoresCanUseLife(worker)) return false;
    AIManager* rival = m.greenAIManager.Get();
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

bool Pilot::CoresCanUseLife(AIManager& worker) const {
    // It heals the chopper's core: worth it while either core could use the life (taking it
    // from the other side is worth as much as having it).
    const Nexus* own = worker.myNexus.Get();
    const AIManager* rival = manager_->greenAIManager.Get();
    const Nexus* rivalCore = rival ? rival->myNexus.Get() : nullptr;
    return (own && own->life < own->baseLife) || (rivalCore && rivalCore->life < rivalCore->baseLife);
}

bool Pilot::HealthTowerSoon(AIManager& worker) const {
    const MyGameManager& m = *manager_.Get();
    const tester* clock = clock_.Get();
    if (!clock || m.HPTowerIsActive || !m.HPTower || worker.calcHP != 0) return false;
    const float t = clock->time;
    return t >= settings_.healthTowerShowsAt - settings_.healthTowerLead && t < settings_.healthTowerShowsAt &&
           CoresCanUseLife(worker);
}

PilotGoal Pilot::Choose(AIManager& worker, SceneObject*& target) {
    target = nullptr;
    const int carried = worker.collectedBricks;
    const Nexus* own = worker.myNexus.Get();
    const bool attacked = own && own->isAttacked;
    if (HealthTowerWorthIt(worker) || HealthTowerSoon(worker)) {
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

PilotGoal Pilot::ChooseAsNovice(AIManager& worker, SceneObject*& target) {
    target = nullptr;
    const MyGameManager& m = *manager_.Get();
    const Vec3 here = worker.gameObject().position();
    // The health tower only catches its eye when it walks by; once it has turned to it, it
    // keeps to it while the tower stands.
    SceneObject* hp = m.HPTower.Get();
    const bool hpUp = m.HPTowerIsActive && hp && hp->activeInHierarchy() && worker.calcHP == 0;
    if (!hpUp)
        healthTowerChosen_ = false;
    else if (FlatDistance(here, hp->position()) < settings_.novice.healthTowerNear)
        healthTowerChosen_ = true;
    if (healthTowerChosen_) {
        tower_ = {};
        target = hp;
        return PilotGoal::HealthTower;
    }
    // A load gone (poured, or spilt on a crate) ends the trip; the next one's size is drawn
    // when it begins.
    const int carried = worker.collectedBricks;
    if (carried == 0 && lastCarried_ > 0) tripStacks_ = 0;
    lastCarried_ = carried;
    if (tripStacks_ == 0)
        tripStacks_ = dice_.Range(settings_.novice.tripStacksMin, settings_.novice.tripStacksMax + 1);
    // The tower it set out for stays its goal while it stands; then the nearest again.
    SceneObject* tower = tower_.Get();
    if (!tower || !tower->activeInHierarchy() || tower->tag() != tags::kMyTower) {
        tower = NearestTower(worker);
        tower_ = tower ? Ref<SceneObject>(*tower) : Ref<SceneObject>();
    }
    if (carried >= tripStacks_ || (!tower && carried >= kStacksPerSoldier)) {
        target = NovicePad(worker);
        if (target) {
            tower_ = {};
            return PilotGoal::Pad;
        }
    }
    pad_ = {};
    target = tower;
    return tower ? PilotGoal::Tower : PilotGoal::Wait;
}

SceneObject* Pilot::NovicePad(AIManager& worker) {
    if (SceneObject* kept = pad_.Get()) return kept;
    SceneObject* melee = worker.spawnPointMelee.Get();
    SceneObject* ranged = worker.spawnPointRanged.Get();
    // Until its first soldier it follows the pad hint to one pad, the sword pad; after that it
    // takes either pad, as it comes.
    SceneObject* pad = melee;
    if (worker.cornermenID > 0 && dice_.Range(0, 2) == 1) pad = ranged;
    if (!pad) pad = melee ? melee : ranged;
    pad_ = pad ? Ref<SceneObject>(*pad) : Ref<SceneObject>();
    return pad;
}

Vec2 Pilot::NoviceStick(const TwinStickMotor& motor, Vec3 toward, double now) {
    // A thumb holds its place on the screen between two looks, whatever the camera does.
    if (now < aimUntil_) return heldStick_;
    const float error = glm::radians(
        dice_.Range(-settings_.novice.headingErrorDegrees, settings_.novice.headingErrorDegrees));
    const float c = std::cos(error), s = std::sin(error);
    heldStick_ = motor.StickToward(Vec3(toward.x * c - toward.z * s, 0, toward.x * s + toward.z * c));
    aimUntil_ = now + settings_.novice.correctEvery;
    return heldStick_;
}

Vec3 Pilot::NextWaypoint(Vec3 from, Vec3 to) {
    const double now = world().time.unscaledTime;
    // Straight at it whenever the way is open; else along a planned walk, planned again now and
    // then as towers fall and regrow.
    if (planner_.Clear(from, to, avoid_)) {
        path_.clear();
        return to;
    }
    if (path_.empty() || FlatDistance(plannedFor_, to) > kGoalMoved || now - planTime_ >= settings_.replanInterval) {
        if (!planner_.Plan(from, to, avoid_, path_)) path_.clear();
        plannedFor_ = to;
        planTime_ = now;
    }
    // Corners reached drop off the front; then the farthest corner in straight sight.
    while (path_.size() > 1 && FlatDistance(from, path_.front()) < kCornerReached) path_.erase(path_.begin());
    while (path_.size() > 1 && planner_.Clear(from, path_[1], avoid_, path_.size() == 2)) path_.erase(path_.begin());
    return path_.empty() ? to : path_.front();
}

void Pilot::Drive(AIManager& worker) {
    sidestepping_ = false;
    TwinStickMotor* motor = worker.stickMotor.Get();
    const bool novice = mode_ == PilotMode::Novice;
    const double now = world().time.time;
    // Timed from the round's start, the frame after the tap that started it (a replay of the
    // round taps in its own time, but starts the round in the same frame).
    if (novice && startAt_ < 0) startAt_ = now + dice_.Range(settings_.novice.startMin, settings_.novice.startMax);
    if (!motor || !motor->canMove || (novice && now < startAt_)) {
        // Chopping, pouring bricks into the base, or down: the stick does nothing now. (The
        // novice is still finding out what the round is about.)
        goal_ = PilotGoal::Wait;
        return;
    }
    SceneObject* target = nullptr;
    const PilotGoal goal = novice ? ChooseAsNovice(worker, target) : Choose(worker, target);
    const bool newGoal = goal != goal_ || (novice && target != reactedTo_.Get());
    if (goal != goal_) plannedFor_ = Vec3(1e9f);
    goal_ = goal;
    if (novice && newGoal) {
        reactedTo_ = target ? Ref<SceneObject>(*target) : Ref<SceneObject>();
        // Its first goal of the round is what it set out for after the start's wait.
        reactUntil_ = reactUntil_ < 0 ? now
                                      : now + dice_.Range(settings_.novice.reactionMin, settings_.novice.reactionMax);
        aimUntil_ = -1;
        // Standing still meanwhile is no sign of being stuck: its progress is timed afresh.
        lastDriven_ = PilotGoal::None;
    }
    if (!target || (novice && now < reactUntil_)) return;
    const Vec3 here = worker.gameObject().position();
    destination_ = target->position();
    if (goal == PilotGoal::HealthTower && !manager_->HPTowerIsActive) {
        // Not up yet: wait beside where it will rise.
        Vec3 away = Flat(here - destination_);
        const float d = glm::length(away);
        away = d > 1e-3f ? away / d : Vec3(0, 0, -1);
        destination_ = Vec3(destination_.x, here.y, destination_.z) + away * settings_.healthTowerStandOff;
    }
    // Loaded, it keeps off crates (they trip it); going anywhere but a tower, it keeps off the
    // standing towers (it would stop and chop any it came near).
    // The novice knows neither: it walks round only what it cannot walk through.
    avoid_.clear();
    if (!novice && worker.collectedBricks >= settings_.stacksThatTrip)
        for (Vec3 c : crates_) avoid_.push_back({c, settings_.crateClearance});
    if (!novice && goal != PilotGoal::Tower) {
        for (const Ref<>& ref : worker.collectibleTowersTransform) {
            SceneObject* tower = ref.Get();
            if (!tower || !tower->activeInHierarchy() || tower->tag() != tags::kMyTower) continue;
            const Vec3 c = Flat(tower->position());
            avoid_.push_back({c, settings_.towerClearance});
        }
    }
    waypoint_ = NextWaypoint(here, destination_);
    Vec3 toward = Flat(waypoint_ - here);
    const float left = FlatDistance(here, destination_);
    if (left < kArrived) {
        // There, waiting (for the health tower to rise): hands off.
        progressFrom_ = here;
        progressSince_ = now;
        lastDriven_ = goal;
        return;
    }
    if (FlatDistance(here, progressFrom_) > 0.5f || goal != lastDriven_) {
        progressFrom_ = here;
        progressSince_ = now;
    } else if (now - progressSince_ > settings_.stuckSeconds && now >= sidestepUntil_) {
        // Something the pilot does not see is in the way: step aside, the other way next time,
        // but never off the ground (the river, the sea).
        progressSince_ = now;
        const float length = glm::length(toward);
        const Vec3 side = length > 1e-4f ? Vec3(-toward.z, 0, toward.x) / length : Vec3(0);
        for (int tries = 0; tries < 2 && length > 1e-4f; ++tries) {
            sidestepSign_ = -sidestepSign_;
            if (planner_.Ground(here + side * sidestepSign_ * (motor->moveSpeed * settings_.sidestepSeconds))) {
                sidestepUntil_ = now + settings_.sidestepSeconds;
                break;
            }
        }
    }
    const bool sidestep = now < sidestepUntil_;
    sidestepping_ = sidestep;
    if (sidestep) toward = Vec3(-toward.z, 0, toward.x) * sidestepSign_;
    lastDriven_ = goal;
    stick_ = novice && !sidestep ? NoviceStick(*motor, toward, now) : motor->StickToward(toward);
    // The novice pushes the stick all the way.
    if (!novice && waypoint_ == destination_ && left < kEaseOff)
        stick_ *= std::max(kLeastStick, left / kEaseOff);
}

}  // namespace bs
