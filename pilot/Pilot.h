#pragma once
// A computer pilot for the blue worker. It plays the way a person at the screen does: it looks
// at what is on show (its worker and the stacks on its back, its towers, its pads, the health
// tower, the other worker, the cores and whether its own is under attack, the crates in the way)
// and answers with input only: the first tap, then the virtual stick. It never writes game
// state, so a round it wins is a round a person could win.
//
// It is an input source added to a world after the registered ones (World::AddSystem), so in a
// window its stick takes over from the player's and a scripted or recorded input runs beside it.
#include <memory>
#include <vector>

#include "pilot/PilotMode.h"
#include "pilot/WalkPlanner.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"

namespace bs {

class AIManager;
class MyGameManager;
class NavigationSystem;
class tester;
class TwinStickMotor;
class SceneObject;

/// What the pilot is doing this frame.
enum class PilotGoal {
    /// No round on screen, or the round is over.
    None,
    /// Tapping to start the round.
    Start,
    /// The worker cannot move (chopping, pouring bricks, down): hands off the stick.
    Wait,
    /// Walking to the nearest own tower.
    Tower,
    /// Carrying bricks home to a pad.
    Pad,
    /// Going for the health tower.
    HealthTower,
};

const char* PilotGoalName(PilotGoal goal);

struct PilotSettings {
    /// Heads home once it carries this many stacks (three make a soldier).
    int stacksPerTrip = 6;
    /// Heads home with at least this many stacks when its core is under attack.
    int stacksWhenAttacked = 3;
    /// From this many stacks a crate trips the worker: keep clear of crates.
    int stacksThatTrip = 3;
    /// Distance from a crate's centre the worker keeps while it could trip.
    float crateClearance = 1.9f;
    /// Distance from a standing tower's centre the worker keeps on its way elsewhere (it chops
    /// any tower within sqrt(3)).
    float towerClearance = 2.0f;
    /// Seconds between taps while the round does not start.
    float tapInterval = 0.5f;
    /// Pushing this long without moving half a metre means stuck: step aside for a while.
    float stuckSeconds = 0.75f;
    float sidestepSeconds = 0.5f;
    /// Seconds between path searches toward the same goal.
    float replanInterval = 0.5f;
    /// The match clock reading at which the health tower shows (a player learns it in a round
    /// or two), and how long before it the pilot stops chopping and walks over to wait by it.
    float healthTowerShowsAt = 30.0f;
    float healthTowerLead = 10.0f;
    /// Where it waits: this far from the health tower's middle, on its own side (near enough to
    /// chop the moment it shows, clear of its walls).
    float healthTowerStandOff = 1.0f;
    /// The health tower is worth it only when the worker gets there at most this many seconds
    /// after the other side's worker would.
    float healthTowerSlack = 0.5f;

    /// The novice: a first-time player on a phone (docs/simulation.md has the model).
    struct Novice {
        /// Seconds from the tap to the first push of the stick.
        float startMin = 1.5f, startMax = 4.0f;
        /// Seconds of reaction, hands off, before it sets out for each new goal.
        float reactionMin = 0.3f, reactionMax = 0.9f;
        /// Its aim is off by up to this many degrees either way, and held this long before it
        /// looks again and aims afresh.
        float headingErrorDegrees = 15.0f;
        float correctEvery = 0.5f;
        /// Stacks it carries before it heads home: drawn for each trip, both ends included.
        int tripStacksMin = 3, tripStacksMax = 9;
        /// It goes for the health tower only when it passes this near (metres, flat).
        float healthTowerNear = 5.0f;
    } novice;
};

class Pilot : public Subsystem {
public:
    Pilot(World& world, PilotMode mode, PilotSettings settings = {});

    /// Runs after the other input sources: writes the tap or the stick into World::input.
    void PollInput() override;
    void SceneCleared() override;

    PilotMode mode() const { return mode_; }
    PilotGoal goal() const { return goal_; }
    /// The point the pilot is heading for (meaningful for Tower, Pad, HealthTower).
    Vec3 destination() const { return destination_; }
    /// The point it steers at now: the next corner of its path, or a way round a crate.
    Vec3 waypoint() const { return waypoint_; }
    /// The stick it wrote this frame.
    Vec2 stick() const { return stick_; }
    /// Taps written so far.
    int taps() const { return taps_; }
    /// Stepping aside this frame from something in its way that it does not see.
    bool sidestepping() const { return sidestepping_; }

private:
    // The finger id of the pilot's tap (a player's fingers count from 0).
    static constexpr int kPilotFinger = 1000;

    void FindRound();
    void Tap(bool ready);
    void Drive(AIManager& worker);
    PilotGoal Choose(AIManager& worker, SceneObject*& target);
    PilotGoal ChooseAsNovice(AIManager& worker, SceneObject*& target);
    SceneObject* NovicePad(AIManager& worker);
    /// The novice's stick toward `toward`: its held aim, drawn afresh every correctEvery seconds.
    Vec2 NoviceStick(const TwinStickMotor& motor, Vec3 toward, double now);
    bool HealthTowerWorthIt(AIManager& worker);
    bool HealthTowerSoon(AIManager& worker) const;
    bool CoresCanUseLife(AIManager& worker) const;
    SceneObject* NearestTower(AIManager& worker) const;
    SceneObject* ChoosePad(AIManager& worker);
    Vec3 NextWaypoint(Vec3 from, Vec3 to);
    float WalkLength(Vec3 from, Vec3 to);

    PilotMode mode_;
    PilotSettings settings_;
    PilotGoal goal_ = PilotGoal::None;
    Ref<MyGameManager> manager_;
    Ref<tester> clock_;
    int seenLoads_ = -1;
    // Crate centres (the trip zones), gathered when the round's scene appears.
    std::vector<Vec3> crates_;
    // What to walk round this frame.
    std::vector<WalkPlanner::Keep> avoid_;
    WalkPlanner planner_;
    // The tap: 0 up, 1 written as beginning last frame, 2 written as ended last frame.
    int tapStage_ = 0;
    double nextTapAt_ = 0;
    int taps_ = 0;
    // The pad of the current trip home, kept until the trip ends so the choice does not flicker.
    Ref<SceneObject> pad_;
    Vec3 destination_{0};
    Vec3 waypoint_{0};
    Vec2 stick_{0};
    // The path toward destination_, found at planTime_.
    std::vector<Vec3> path_;
    Vec3 plannedFor_{1e9f};
    double planTime_ = -1e9;
    std::vector<Vec3> scratch_;
    // Stuck: pushing the stick without getting anywhere (a soldier or a crate in the way).
    Vec3 progressFrom_{0};
    double progressSince_ = 0;
    double sidestepUntil_ = -1;
    PilotGoal lastDriven_ = PilotGoal::None;
    float sidestepSign_ = 1;
    bool sidestepping_ = false;
    // The last health-tower judgement and when it was made (it costs two path searches).
    bool healthTowerWorth_ = false;
    double healthTowerJudgedAt_ = -1e9;

    // The novice's own dice, seeded from the round's seed: its hesitations and its aim never
    // take a draw from the world's generator, so the game draws as it would under any pilot.
    Random dice_;
    // Game time of its first move in the round (-1: not drawn yet), and the end of the reaction
    // to the goal it has just taken up.
    double startAt_ = -1;
    double reactUntil_ = -1;
    // The stick it holds until aimUntil_.
    Vec2 heldStick_{0};
    double aimUntil_ = -1;
    // What it set out for: the tower it walks to stays its goal until that tower falls.
    Ref<SceneObject> reactedTo_;
    Ref<SceneObject> tower_;
    // Stacks this trip (0: not drawn yet), and the load it carried when it last looked.
    int tripStacks_ = 0;
    int lastCarried_ = 0;
    bool healthTowerChosen_ = false;
};

}  // namespace bs
