/*
 * Runs one worker of a brick-chopping match, the player's or a computer's, as a state machine in
 * playState. OnFrame takes it from GoToCollect through Collect and, for computer workers,
 * BackToBase, to FillBase, where carried stacks become soldiers. Each blow comes in as ChopTower
 * and then DisableTowerBricks, in that order, because the first leaves its verdict in lastBlow_
 * for the second. Work that spans frames runs in sequences that share the worker's flags, counters
 * and tower lists with OnFrame. Computer workers pick by random draw and walk with the
 * NavMeshAgent, while the player's worker chops what it comes within reach of.
 */
#include "agents/AIManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "agents/Carrying.h"
#include "combat/CornermanManager.h"
#include "match/BrickImage.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "match/Tower.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/FeedbackPlayer.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/TextLabel.h"
#include "presentation/BricksFall.h"
#include "presentation/RotateDiamond.h"

namespace bs {

// The two tower lists are paired by index: entry i of one belongs with entry i of the other, and
// later code adds to and erases from both together. LoadTag depends on the tags saved here, so
// they must be read before any tower is felled and untagged.
void AIManager::OnCreate() {
    StartPos = gameObject().position();
    for (size_t i = 0; i < collectibleTowers.size(); ++i) {
        if (i >= collectibleTowersTransform.size()) return;
        collectibleTowers_base.push_back(collectibleTowers[i]);
        collectibleTowersTransform_base.push_back(collectibleTowersTransform[i]);
    }
    // Towers come back with the tag they were given in the level (only the player's are
    // "myTower"), so keep it before play changes it.
    if (towers)
        for (SceneObject* t : towers->children()) loadTags_.emplace_back(t->ref(), t->tag());
    manager = world().FindFirst<GameManager>();
    // Without a trail the lookups below are not made, and OnFrame returns at once for as long as
    // gameManager is null.
    if (!SimpleTrail) return;
    SimpleTrail->Init();
    rigid = GetComponent<Rigidbody>();
    animator = GetComponent<Animator>();
    gameManager = world().FindFirst<MyGameManager>();
    navMeshAgent = GetComponent<NavMeshAgent>();
    stickMotor = GetComponent<TwinStickMotor>();
    if (!navMeshAgent) return;
    // The agent stays off until a computer worker sets out, in StartWalk or on the way to the
    // health tower.
    navMeshAgent->SetEnabled(false);
}

// Puts the side's tag on the soldiers this worker has spawned and that still exist. Sides other
// than Green and Player leave the tags as they are.
void AIManager::Tag() {
    std::string_view tag;
    if (midMan == MidMan::Green)
        tag = tags::kGreen;
    else if (midMan == MidMan::Player)
        tag = tags::kBlue;
    else
        return;
    for (auto& creep : creeps)
        if (creep) creep->SetTag(tag);
}

// Compares squared distances, which order the same way as real ones and need no root. On a tie the
// first tower found wins, and with no tagged tower the result is null. It also rebuilds
// playerTowers and closest on each call, so neither outlives the next search.
SceneObject* AIManager::FindClosestTower(std::string_view tag) {
    closest = nullptr;
    world().FindAllWithTag(tag, found_);
    playerTowers.clear();
    const Vec3 p = gameObject().position();
    float best = std::numeric_limits<float>::infinity();
    SceneObject* nearest = nullptr;
    for (SceneObject* o : found_) {
        playerTowers.emplace_back(o);
        const Vec3 d = o->position() - p;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (sq < best) {
            best = sq;
            nearest = o;
        }
    }
    closest = nearest;
    return nearest;
}

namespace {
// Blows per tower: three take bricks, a fourth closes the chop.
constexpr int kCountedBlows = 3;
// ChopTower refuses the fourth blow but has already raised chopCount to 4, and that number is what
// makes DisableTowerBricksIE finish the chop.
constexpr int kClosingBlow = 4;
// Also the number of steps in a blow, so a blow lasts five waits of kBrickStep even when the tower
// has run out of bricks.
constexpr int kBricksPerBlow = 5;
// Each counted blow takes one life, so a tower falls on its third: 3, 2, 1, 0. This has to agree
// with kCountedBlows, or a tower would outlast the chop or fall before its end.
constexpr int kFullTowerLife = 3;
// Fewer collectible towers than this start a regrowth.
constexpr size_t kRegrowBelow = 4;
// Squared reach of the player's worker to a tower or the health tower.
constexpr float kReachSq = 3;
constexpr float kWalkRadius = 0.5f;
constexpr float kSinkHeight = -5;
// Added to the core's life up to kMostCoreLife: a core at 30 goes to 50, and one at 50 stops at 60
// instead of 70.
constexpr float kHealthGain = 20;
constexpr float kMostCoreLife = 60;
// Pause after each brick FillBase hides, so the time needed to unload grows with the number of
// bricks showing.
constexpr float kFillStep = 0.05f;
constexpr float kRegrowWait = 1;
// Taken off per frame, not per second, so the length of the fade follows the frame rate.
constexpr float kIconFade = 0.1f;

// Enables or disables one component of an object, and does nothing when the object is null or has
// no such component.
template <class T>
void Switch(SceneObject* o, bool on) {
    if (!o) return;
    if (T* c = o->Get<T>()) c->SetEnabled(on);
}
}  // namespace

bool AIManager::InStart() const { return gameManager && gameManager->gameState == GameState::Start; }

bool AIManager::Attacked() const { return myNexus && myNexus->isAttacked; }

// Enters a state with its per-state memory cleared: calculateDelay makes PauseOver draw a new
// pause, shuffleTowers makes the state choose its target again, and arrived lets WalkArrived
// report once more. Setting playState alone would carry over the old target and a pause already
// spent.
void AIManager::GoTo(PlayState state) {
    calculateDelay = 0;
    playState = state;
    shuffleTowers = 0;
    arrived = false;
}

// Draws the pause on the first call after calculateDelay was cleared, then counts it down by one
// frame per call. A pause of 0.8 seconds at 0.02 seconds a frame ends after about 40 calls. Once
// over it stays over until calculateDelay is cleared, so a state can ask on each frame.
bool AIManager::PauseOver(float min, float max) {
    if (calculateDelay == 0) {
        delay = world().random.Range(min, max);
        calculateDelay = 1;
    }
    if (delay > 0) delay -= time().deltaTime;
    // A pause that lands on exactly 0 (or is drawn as 0) is over too, else the worker would stand
    // for good.
    return delay <= 0;
}

// True when the agent has a finished path, is within stopping distance and has either dropped the
// path or come to rest. The callers set arrived on success, which keeps the same walk from being
// reported twice; GoTo clears it for the next one.
bool AIManager::WalkArrived() const {
    if (arrived || !navMeshAgent) return false;
    const NavMeshAgent& a = *navMeshAgent;
    // The path is requested just before this check in the same frame, so it may still be pending,
    // and a distance read then would not describe the new walk.
    if (a.pathPending() || a.remainingDistance() > a.stoppingDistance) return false;
    const Vec3 v = a.velocity();
    return !a.hasPath() || v.x * v.x + v.y * v.y + v.z * v.z == 0;
}

void AIManager::SetAnim(std::string_view name, bool value) {
    if (animator) animator->SetBool(name, value);
}

// Clears what the last chop left behind. ChopTower refuses blows while choopeedTower or
// regrowingTowers is set or chopCount has passed three, so without this reset a computer worker
// would reach the next tower and chop in vain.
void AIManager::StartWalk() {
    SetAnim(anim::kIdle, false);
    SetAnim(anim::kWalk, true);
    if (navMeshAgent) navMeshAgent->SetEnabled(true);
    chopCount = 0;
    choopeedTower = false;
    regrowingTowers = false;
}

void AIManager::Face(const SceneObject& target) {
    SceneObject& self = gameObject();
    Vec3 p = target.position();
    // Turn about the vertical only: a worker never tilts toward a tall or low target.
    p.y = self.position().y;
    // Looking at one's own position gives no direction, so a target straight above or below leaves
    // the worker facing as it was.
    if (p != self.position()) self.LookAt(p);
}

// Holds the player's worker still for chopping or unloading. The body and the stick are switched
// together: a kinematic body with a live stick, or the reverse, would confuse PlayerWalkAnimation,
// which reads both.
void AIManager::SetHeld(bool held) {
    if (rigid) rigid->SetKinematic(held);
    if (stickMotor) stickMotor->canMove = !held;
}

// Lets the player's worker go after a tower and returns it to GoToCollect. Clearing fill lets the
// next touch of a soldier pad start FillBase again. Computer workers pass through untouched, as
// DecideAfterTower picks their next state.
void AIManager::Release() {
    if (!IsPlayer()) return;
    SetHeld(false);
    GoTo(PlayState::GoToCollect);
    choppingTowers = false;
    fill = 0;
}

// Picks walk or idle from the body's speed, but only while the stick may move the worker. While
// SetHeld holds it neither branch runs, so the chop animation started in the same frame is not
// overwritten.
void AIManager::PlayerWalkAnimation() {
    if (!rigid || !stickMotor) return;
    const Vec3 v = rigid->velocity();
    const bool moving = v != Vec3(0);
    if (moving && stickMotor->canMove) {
        SetAnim(anim::kIdle, false);
        SetAnim(anim::kChop, false);
        SetAnim(anim::kWalk, true);
    } else if (!moving && !rigid->isKinematic && stickMotor->canMove) {
        SetAnim(anim::kChop, false);
        SetAnim(anim::kWalk, false);
        SetAnim(anim::kIdle, true);
    }
}

// Gives the tag the tower had when the level was loaded, for ReGrowTowers to put back. The
// fallback is static because the result is a reference and must outlive the call.
const std::string& AIManager::LoadTag(const SceneObject& tower) const {
    for (auto& [t, tag] : loadTags_)
        if (t.Get() == &tower) return tag;
    static const std::string untagged(tags::kUntagged);
    return untagged;
}

// The order of the steps matters. Sinking is checked before the end-of-match return, so a player
// still falling after a loss is stopped at kSinkHeight. The end of the match comes before the
// steps that move or decide, so a finished worker takes no new decision.
void AIManager::OnFrame() {
    if (!gameManager) return;
    MyGameManager& gm = *gameManager;
    SceneObject& self = gameObject();
    const bool player = IsPlayer();

    // 1. Sinking below the ground loses the round.
    if (player && self.position().y < kSinkHeight) {
        // While fell is set, the end-of-match step leaves a losing body free to drop out of sight.
        // Once deep enough the fall is over, so the flag is cleared and the body frozen.
        fell = false;
        gm.gameState = GameState::Lose;
        if (rigid) rigid->SetKinematic(true);
    }
    // 2. Every worker reads the player's soldiers: with none out, nobody's base is under attack.
    if (gm.blueAIManager && gm.blueAIManager->creeps.empty() && myNexus) myNexus->isAttacked = false;
    // 3.
    const float dt = time().deltaTime;
    // A paused or zero-length frame would divide by zero, so the last velocity is kept.
    if (dt > 0) velocity = std::sqrt(SqrMagnitude(self.position() - previousPos)) / dt;
    previousPos = self.position();

    // 4. The end of the match.
    const bool lost = gm.gameState == GameState::Lose;
    const bool won = gm.gameState == GameState::Win;
    if (lost || won) {
        // setWin makes the closing scene run once. Without it the trigger and RecordWin would fire
        // again on each frame after the match.
        if (setWin == 0) {
            if (player && rigid && (won || !fell)) rigid->SetKinematic(true);
            if (player && stickMotor) stickMotor->canMove = false;
            playState = PlayState::none;
            // A chop, regrowth or unloading still waiting would otherwise wake up later and set a
            // new state or animation over the ending.
            StopAllSequences();
            if (navMeshAgent) navMeshAgent->SetEnabled(false);
            SetAnim(anim::kIdle, false);
            SetAnim(anim::kChop, false);
            SetAnim(anim::kWalk, false);
            // The player's worker cheers its own win; a computer worker cheers the player's loss.
            if (animator) animator->SetTrigger(won == player ? anim::kVictory : anim::kDefeat);
            if (player && lost && manager) manager->lose = true;
            if (spawnPointMelee) Face(*spawnPointMelee);
            if (player && won && manager) manager->RecordWin();
            setWin = 1;
        } else if (lost && spawnPointMelee) {
            Face(*spawnPointMelee);
        }
        return;
    }
    // 5.
    if (gm.gameState != GameState::Start) return;
    // 6. Hold the worker at its start height.
    if (!fell) {
        Vec3 p = self.position();
        p.y = StartPos.y;
        self.SetPosition(p);
    }
    // 7. Re-arm the chop after a blow's brick steps.
    if (choppingTowers) {
        SetAnim(anim::kIdle, false);
        SetAnim(anim::kChop, true);
        choppingTowers = false;
    }
    // 8. The health tower is gone: each computer worker that was at it or on its way makes its own
    // decision, once.
    if (!player) {
        const bool atHealthTower = playState == PlayState::GoToCollectHP || playState == PlayState::CollectHP;
        if (atHealthTower && !gm.HPTowerIsActive && !hpSettled_) {
            hpSettled_ = true;
            HP = false;
            SetAnim(anim::kChop, false);
            SetAnim(anim::kIdle, true);
            // The same choice as after a felled tower but without the random draw: regrow when
            // fewer than four towers are left, go home if attacked with enough stacks for a
            // soldier, else collect.
            if (collectibleTowers.size() < kRegrowBelow) {
                StartSequence(sequences::kReGrowTowers);
            } else if (Attacked() && collectedBricks >= kStacksPerSoldier) {
                GoTo(PlayState::BackToBase);
            } else {
                GoTo(PlayState::GoToCollect);
            }
        }
        gm.ChoppedHPTower = false;
    }
    // 9. The health tower is up.
    if (gm.HPTowerIsActive) {
        if (!player) {
            // arrived is set once the worker stands at a tower or at its base, so a worker busy
            // there is not called away; it can set off after its next GoTo.
            if (!arrived) {
                bool go = false;
                // calcHP records how far the trip has come: 1 after the draw, 2 once the worker
                // has set off, 3 when the agent's radius has been set. Nothing here puts it back
                // to 0, so the draw is made once.
                if (calcHP == 0) {
                    r = world().random.Range(0, 1);
                    calcHP = 1;
                    go = r == 0;
                }
                if (go) {
                    playState = PlayState::GoToCollectHP;
                    SetAnim(anim::kIdle, false);
                    SetAnim(anim::kWalk, true);
                    if (navMeshAgent) navMeshAgent->SetEnabled(true);
                    calcHP = 2;
                    // This walk does not go through StartWalk, so the blow count is cleared here;
                    // the two flags that refuse blows are cleared on arrival.
                    chopCount = 0;
                }
                if (playState == PlayState::GoToCollectHP && HPTowerPos && navMeshAgent) {
                    navMeshAgent->SetDestination(HPTowerPos->position());
                    if (calcHP == 2) {
                        navMeshAgent->radius = kWalkRadius;
                        calcHP = 3;
                    }
                    if (WalkArrived()) {
                        // HP sends the coming blows down the health-tower branch of ChopTower,
                        // where no tower index is needed.
                        HP = true;
                        regrowingTowers = false;
                        choopeedTower = false;
                        if (HPTower) Face(*HPTower);
                        SetAnim(anim::kWalk, false);
                        SetAnim(anim::kChop, true);
                        if (SimpleTrail) SimpleTrail->Activate();
                        delay = 1;
                        playState = PlayState::CollectHP;
                        arrived = true;
                    }
                }
            }
        } else {
            // The distance is compared squared, so a limit of 3 means a reach of about 1.73 units,
            // height included.
            if (HPTower && SqrMagnitude(HPTower->position() - self.position()) < kReachSq) {
                playState = PlayState::GoToCollectHP;
                // For the player's worker calcHP only marks that the chop has begun. Without the
                // check, chopCount would be reset on each frame in reach and never get to the
                // third blow.
                if (calcHP == 0) {
                    HP = true;
                    SetHeld(true);
                    SetAnim(anim::kIdle, false);
                    SetAnim(anim::kWalk, false);
                    chopCount = 0;
                    regrowingTowers = false;
                    choopeedTower = false;
                    SetAnim(anim::kChop, true);
                    calcHP = 1;
                }
            }
            PlayerWalkAnimation();
        }
    }
    // 10. Choosing a tower and walking to it.
    if (playState == PlayState::GoToCollect) {
        if (player) {
            SceneObject* target = FindClosestTower(tags::kMyTower);
            myTargetTower = target;
            // A swing waiting to be replayed, a chop being closed or a regrowth each keep a new
            // chop from starting.
            if (target && !choppingTowers && !choopeedTower && !regrowingTowers &&
                SqrMagnitude(target->position() - self.position()) < kReachSq) {
                // Chopping starts only within reach of the tower.
                Face(*target);
                Tower* wanted = target->Get<Tower>();
                int found = -1;
                // The nearest tower is found by tag, but life, bricks and lists are reached by
                // index, so its ID is looked up in this worker's list first.
                if (shuffleTowers == 0 && wanted)
                    for (size_t i = 0; i < collectibleTowers.size(); ++i)
                        if (Tower* t = TowerOf(collectibleTowers[i]); t && t->ID == wanted->ID) found = int(i);
                // A tower that is not on this worker's list is not its to chop.
                if (found >= 0 && size_t(found) < collectibleTowersTransform.size()) {
                    SetHeld(true);
                    SetAnim(anim::kIdle, false);
                    SetAnim(anim::kWalk, false);
                    chopCount = 0;
                    choopeedTower = false;
                    regrowingTowers = false;
                    selectedTower = found;
                    // The ID goes into three archives because ReGrowTowers makes three passes, for
                    // lists, for tag and life, and for bricks, and each pass removes the IDs it
                    // has used from its own archive.
                    selectedTowerArchive.push_back(wanted->ID);
                    selectedTowerArchiveForTransform.push_back(wanted->ID);
                    selectedTowerArchiveForBricks.push_back(wanted->ID);
                    SetAnim(anim::kChop, true);
                    shuffleTowers = 1;
                    playState = PlayState::Collect;
                }
            }
            // Runs after the chop may have started. SetHeld has then turned canMove off, so this
            // call leaves the chop animation alone.
            PlayerWalkAnimation();
        }
        // The return also ends the frame for a worker still pausing. The player's worker loses
        // nothing by it, since the one step below is for computer workers.
        if (!PauseOver(0.75f, 1.0f)) return;
        if (!player) {
            // shuffleTowers goes from 0, nothing chosen, to 1, tower chosen, to 2, agent radius
            // set, so the draw and the setup are each done once per walk while the destination is
            // renewed each frame.
            if (shuffleTowers == 0) {
                // Never draw into an empty list: with no tower left the worker waits for a regrowth.
                if (collectibleTowers.empty() || collectibleTowersTransform.size() < collectibleTowers.size()) return;
                // The integer draw leaves out its upper end: with five towers it gives 0 to 4,
                // each a valid index.
                selectedTower = world().random.Range(0, int(collectibleTowers.size()));
                if (Tower* t = TowerOf(collectibleTowersTransform[size_t(selectedTower)])) {
                    selectedTowerArchive.push_back(t->ID);
                    selectedTowerArchiveForTransform.push_back(t->ID);
                    selectedTowerArchiveForBricks.push_back(t->ID);
                }
                StartWalk();
                shuffleTowers = 1;
            }
            // The lists can shrink between frames, so the saved index is checked before use. Going
            // back to 0 makes the next frame draw another tower.
            if (size_t(selectedTower) >= collectibleTowers.size() || !collectibleTowers[size_t(selectedTower)] ||
                !navMeshAgent) {
                shuffleTowers = 0;
                return;
            }
            navMeshAgent->SetDestination(collectibleTowers[size_t(selectedTower)]->position());
            if (shuffleTowers == 1) {
                navMeshAgent->radius = kWalkRadius;
                shuffleTowers = 2;
            }
            // An attack during the walk sends a worker with at least three stacks home. These are
            // the same resets GoTo makes, and the next step can pick up the new state in this very
            // frame.
            if (Attacked() && shuffleTowers != 0 && collectedBricks > 2) {
                calculateDelay = 0;
                playState = PlayState::BackToBase;
                arrived = false;
                shuffleTowers = 0;
            }
            if (WalkArrived()) {
                if (size_t(selectedTower) < collectibleTowersTransform.size() &&
                    collectibleTowersTransform[size_t(selectedTower)])
                    Face(*collectibleTowersTransform[size_t(selectedTower)]);
                SetAnim(anim::kWalk, false);
                SetAnim(anim::kChop, true);
                if (SimpleTrail) SimpleTrail->Activate();
                delay = 1;
                playState = PlayState::Collect;
                // Stops WalkArrived from firing again while the worker chops. From here the blows
                // drive the state, not this step.
                arrived = true;
                return;
            }
        }
    }
    // 11. Home with the bricks (computer workers).
    if (playState == PlayState::BackToBase && !player) {
        if (!PauseOver(0.0f, 1.0f)) return;
        // The base is chosen once per trip; drawing on each frame would make the worker turn
        // between its two pads.
        if (shuffleTowers == 0) {
            StartWalk();
            if (midMan == MidMan::Green) {
                // The draw gives 0 or 1, so a Green worker goes to the melee pad about half the
                // time and to the ranged pad otherwise. SpawnPointType must change along with
                // _base, because Spawn reads it to pick the soldier. Other sides keep the base
                // they were given.
                if (world().random.Range(0, 2) != 0) {
                    _base = spawnPointMelee;
                    SpawnPointType = ::bs::SpawnPointType::Melee;
                } else {
                    _base = spawnPointRanged;
                    SpawnPointType = ::bs::SpawnPointType::Ranged;
                }
            }
            shuffleTowers = 1;
        }
        if (!_base || !navMeshAgent) return;
        navMeshAgent->SetDestination(_base->position());
        if (WalkArrived()) {
            SetAnim(anim::kWalk, false);
            SetAnim(anim::kIdle, true);
            // The state changes before the sequence starts and arrived is set with it, so the next
            // frame cannot start a second FillBase. The sequence itself leads back to GoToCollect.
            playState = PlayState::FillBase;
            StartSequence(sequences::kFillBase);
            delay = 1;
            arrived = true;
        }
    }
}

// Handles three kinds of contact: two that bring down the player's worker, by tag, and the melee
// and ranged pads, where the stacks are handed in.
void AIManager::OnTrigger(Collider& other) {
    SceneObject& o = other.gameObject();
    const bool player = IsPlayer();
    if (player && o.CompareTag(tags::kZemin)) {
        if (stickMotor) {
            stickMotor->SetEnabled(false);
            stickMotor->canMove = false;
        }
        if (rigid) rigid->SetKinematic(false);
        // Tells OnFrame to stop pinning the height and to leave the body dynamic after the loss.
        // With the ground colliders off, gravity on and the constraints lifted, the worker drops
        // through the floor.
        fell = true;
        for (auto& g : grounds) Switch<MeshCollider>(g.Get(), false);
        if (rigid) {
            rigid->SetUseGravity(true);
            rigid->SetConstraints(RigidbodyConstraints::None);
        }
        if (gameManager) gameManager->gameState = GameState::Lose;
    }
    if (player && o.CompareTag(tags::kEngel)) {
        // Set until GetUp clears it, so a worker already down is not knocked over again by the
        // same or another contact.
        if (engel != 0) return;
        // A worker with fewer stacks than a soldier needs passes through unharmed and keeps them.
        if (collectedBricks >= kStacksPerSoldier) {
            engel = 1;
            if (stickMotor) {
                stickMotor->SetEnabled(false);
                stickMotor->canMove = false;
            }
            if (rigid) rigid->SetKinematic(true);
            if (auto* capsule = gameObject().GetInChildren<CapsuleCollider>()) capsule->SetEnabled(false);
            fell = true;
            SetAnim(anim::kWalk, false);
            SetAnim(anim::kIdle, false);
            SetAnim(anim::kChop, false);
            SetAnim(anim::kFall, true);
            // Hides the bricks as well as the stacks. OpenBricksBehind shows a stack first and its
            // bricks one by one, which would not be seen if the bricks had stayed active inside a
            // hidden stack.
            for (auto stack = collectedBricksBehind.rbegin(); stack != collectedBricksBehind.rend(); ++stack) {
                if (!*stack) continue;
                const auto& stackBricks = (*stack)->children();
                for (auto b = stackBricks.rbegin(); b != stackBricks.rend(); ++b)
                    if ((*b)->activeSelf()) (*b)->SetActive(false);
                (*stack)->SetActive(false);
            }
            collectedBricks = 0;
            if (bircksPrefab && brickFallPos)
                if (SceneObject* fx = world().Instantiate(bircksPrefab, brickFallPos.Get()))
                    if (auto* fall = fx->Get<BricksFall>()) fall->explodeMe = true;
        }
    }
    const bool melee = o.CompareTag(tags::kMelee);
    // fill lets one contact start one unloading. For the player's worker it is cleared when a chop
    // ends or is refused for a full back, so stepping on the pad again before then does nothing.
    if ((melee || o.CompareTag(tags::kRanged)) && fill == 0) {
        SetHeld(true);
        chopCount = 0;
        choopeedTower = false;
        regrowingTowers = false;
        // The pad touched decides which soldier Spawn makes.
        SpawnPointType = melee ? ::bs::SpawnPointType::Melee : ::bs::SpawnPointType::Ranged;
        SetAnim(anim::kWalk, false);
        SetAnim(anim::kIdle, true);
        playState = PlayState::FillBase;
        StartSequence(sequences::kFillBase);
        fill = 1;
    }
}

// Judges one blow and records the verdict in lastBlow_: Brick, Health or Refused. It takes no life
// and no brick itself; DisableTowerBricks acts on the verdict afterwards.
void AIManager::ChopTower() {
    // Set first so that each early return below leaves the blow refused.
    lastBlow_ = Blow::Refused;
    // Counted before the checks, so a refused blow counts too. Blows 1 to 3 can take bricks, and
    // the fourth returns on the next line with chopCount at 4, the value that closes the chop.
    chopCount += 1;
    if (chopCount > kCountedBlows || choopeedTower || regrowingTowers) return;
    if (!HP) {
        // The index may name a tower that is gone.
        if (selectedTower < 0 || size_t(selectedTower) >= collectibleTowersTransform.size()) return;
        Tower* t = TowerOf(collectibleTowersTransform[size_t(selectedTower)]);
        // A tower at zero life has been felled already. Taking another life would push it below
        // zero, past the test for exactly 0 that fells it.
        if (!t || t->life == 0) return;
    }
    // A full back takes no more bricks, so the blow is refused before the tower loses a life. A
    // computer worker heads home, and the player's is let go with fill cleared so that a pad will
    // accept its load.
    if (collectedBricks >= kMostStacks) {
        if (!IsPlayer()) {
            GoTo(PlayState::BackToBase);
        } else {
            SetHeld(false);
            shuffleTowers = 0;
            calculateDelay = 0;
            arrived = false;
            fill = 0;
        }
        return;
    }
    if (!HP) {
        // The index is copied so that the brick steps work on the tower that was hit, even if
        // selectedTower is drawn anew meanwhile.
        choppedTower = selectedTower;
        lastBlow_ = Blow::Brick;
        if (ChopFeedBack) {
            ChopFeedBack->SetScaleTarget(collectibleTowersTransform[size_t(choppedTower)].Get());
            ChopFeedBack->Play();
        }
        return;
    }
    if (!HPTower) {
        HP = false;
        return;
    }
    if (HPFeedback) {
        HPFeedback->SetScaleTarget(HPTower.Get());
        HPFeedback->Play();
    }
    // The third counted blow ends the health-tower chop.
    if (chopCount == kCountedBlows)
        ChopHP();
    else
        lastBlow_ = Blow::Health;
}

// Ends the health-tower chop: takes the tower down for all workers through the shared gameManager,
// heals this worker's own core and chooses what to do next.
void AIManager::ChopHP() {
    SetAnim(anim::kChop, false);
    SetAnim(anim::kIdle, true);
    HP = false;
    if (!gameManager) return;
    MyGameManager& gm = *gameManager;
    // Only a tower that is still up heals: another worker may have taken it during this chop.
    const bool stillUp = gm.HPTowerIsActive;
    gm.HPTowerIsActive = false;
    if (HPTower) {
        HPTower->SetTag(tags::kUntagged);
        Switch<BoxCollider>(HPTower.Get(), false);
        Switch<MeshRenderer>(HPTower.Get(), false);
        Switch<RotateDiamond>(HPTower.Get(), false);
    }
    if (gm.crossImage) gm.crossImage->SetActive(false);
    if (myNexus && stillUp) myNexus->life = std::min(myNexus->life + kHealthGain, kMostCoreLife);
    const bool player = IsPlayer();
    if (player) {
        SetHeld(false);
        calculateDelay = 0;
        playState = PlayState::GoToCollect;
        shuffleTowers = 0;
        arrived = false;
        choopeedTower = false;
        choppingTowers = false;
        fill = 0;
    }
    if (collectibleTowers.size() < kRegrowBelow) {
        StartSequence(sequences::kReGrowTowers);
    } else if (Attacked()) {
        // A computer worker with too few stacks gets no new state here and remains in CollectHP.
        // The health-tower step of OnFrame then sends it on, provided hpSettled_ is not yet set.
        if (!player && collectedBricks >= kStacksPerSoldier) GoTo(PlayState::BackToBase);
    } else if (!player && InStart()) {
        GoTo(PlayState::GoToCollect);
    }
    gm.ChoppedHPTower = true;
}

void AIManager::ChopOff() {
    SetAnim(anim::kChop, false);
    SetAnim(anim::kIdle, true);
}

// Undoes what OnTrigger did when the worker was knocked down: stick, body and capsule come back,
// the height is pinned again and engel allows the next fall. The lost stacks do not return.
void AIManager::GetUp() {
    SetAnim(anim::kFall, false);
    if (stickMotor) {
        stickMotor->SetEnabled(true);
        stickMotor->canMove = true;
    }
    if (rigid) rigid->SetKinematic(false);
    if (auto* capsule = gameObject().GetInChildren<CapsuleCollider>()) capsule->SetEnabled(true);
    fell = false;
    engel = 0;
}

// Acts on the verdict of the last ChopTower. The verdict is moved to startingBlow_ and lastBlow_
// is reset, so one blow cannot be paid out twice if this is called again without a new one.
void AIManager::DisableTowerBricks() {
    if (choopeedTower && regrowingTowers) return;
    startingBlow_ = lastBlow_;
    lastBlow_ = Blow::Refused;
    // Started before OpenBricksBehind, so that it reads collectedBricks before the new stack is
    // added; it adds that stack itself in gathered.
    StartSequence(sequences::kDisableTowerBricksIE);
    // Only a blow that counted on a brick tower puts a stack on the back.
    if (startingBlow_ == Blow::Brick) StartSequence(sequences::kOpenBricksBehind);
}

// Chooses the next state once a tower is felled or a chop is closed. Too few towers comes first,
// then an attack, then chance. The player's worker can only start a regrowth here; where it goes
// is up to the stick.
void AIManager::DecideAfterTower(bool closingBlow) {
    const int a = world().random.Range(0, 4);
    if (collectibleTowers.size() < kRegrowBelow) {
        if (closingBlow) choopeedTower = false;
        StartSequence(sequences::kReGrowTowers);
        return;
    }
    if (closingBlow) {
        bs::log::Info("collectibleTowers.Count >= 4");
        choopeedTower = false;
    }
    const bool player = IsPlayer();
    auto go = [this](PlayState s) {
        GoTo(s);
        choppingTowers = false;
    };
    if (Attacked()) {
        if (closingBlow) bs::log::Info("myNexus.isAttacked == true");
        if (player) return;
        bs::log::Info("midMan != MidMan.Player");
        if (collectedBricks >= kStacksPerSoldier) {
            bs::log::Info("go base");
            go(PlayState::BackToBase);
            return;
        }
        // With too few stacks to make a soldier, home is no use: carry on as if not attacked.
    }
    if (player) return;
    // The draw gives 0 to 3, so 2 and 3 send the worker home and 0 and 1 send it to another tower,
    // an even chance. Going home with too few stacks is harmless: FillBase makes no soldier and
    // returns it to collecting.
    if (a > 1)
        go(PlayState::BackToBase);
    else if (InStart())
        go(PlayState::GoToCollect);
}

// Carries out one blow over several frames: closes the chop on the fourth, waits on a health blow,
// and on a brick blow takes one life and up to five bricks, then fells the tower if its life is
// spent.
Sequence AIManager::DisableTowerBricksIE() {
    const Blow blow = startingBlow_;
    // The stack this blow gathers, counted as OpenBricksBehind will count it.
    const int gathered = collectedBricks + (blow == Blow::Brick ? 1 : 0);
    if (choopeedTower && regrowingTowers) co_return;
    // Must come before the test for a refused blow, because ChopTower always refuses the fourth
    // one and the chop would then never be closed.
    if (chopCount == kClosingBlow) {
        SetAnim(anim::kIdle, false);
        SetAnim(anim::kChop, true);
        choopeedTower = true;
        SetAnim(anim::kChop, false);
        SetAnim(anim::kIdle, true);
        Release();
        DecideAfterTower(true);
        co_return;
    }
    // A blow that ChopTower did not count takes nothing.
    if (blow == Blow::Refused) co_return;
    SetAnim(anim::kIdle, false);
    SetAnim(anim::kChop, true);
    if (blow == Blow::Health) {
        // The health tower gives no bricks; the chop still goes on to its next blow.
        for (int i = 0; i < kBricksPerBlow; ++i) co_await Wait(kBrickStep);
        // HP may have been cleared during the waits. Asking for another swing then would make the
        // worker chop at nothing.
        if (HP) choppingTowers = true;
        co_return;
    }
    if (choppedTower < 0 || size_t(choppedTower) >= collectibleTowersTransform.size()) co_return;
    // Held by handle: the lists may change while the blow's steps run.
    Ref<> towerObject = collectibleTowersTransform[size_t(choppedTower)];
    Tower* tower = TowerOf(towerObject);
    if (!tower) co_return;
    brickImages.clear();
    tower->life -= 1;
    record.blows += 1;
    PlaySound(world(), Sound::Chop, gameObject().position());
    record.lastBlowTowerID = tower->ID;
    record.lastBlowLife = tower->life;
    const int icons = bircksParent ? bircksParent->childCount() : 0;
    for (int i = 0; i < kBricksPerBlow; ++i) {
        // Both flags can change during the wait of the previous step, and a tower being regrown
        // must not lose the bricks just given back.
        if (choopeedTower || regrowingTowers) co_return;
        tower = TowerOf(towerObject);
        if (!tower) co_return;
        if (!tower->bricks.empty()) {
            // Bricks go from the back of the list, and the entry is removed even if its object is
            // gone, so each step moves on by one.
            if (tower->bricks.back()) tower->bricks.back()->SetActive(false);
            tower->bricks.pop_back();
        }
        if (icons > 0) {
            const int index = world().random.Range(0, icons);
            if (canvas) canvas->SetActive(true);
            SceneObject* icon = bircksParent->child(index);
            if (auto* fade = FadeOf(*icon)) fade->alpha = 1;
            if (animator) animator->SetTrigger(anim::BrickIconTrigger(index));
            // Remembered for FadeBrickImages. The same index can be drawn more than once in a
            // blow, so an icon may be listed twice.
            if (size_t(index) < bricks.size()) brickImages.push_back(bricks[size_t(index)]);
            // Shows the text when the new stack completes a soldier's worth. textNum keeps a
            // single text on screen until CanvasGrp hides it.
            if (gathered % kStacksPerSoldier == 0 && textNum == 0)
                if (auto* image = icon->Get<BrickImage>(); image && image->text) {
                    image->text->SetActive(true);
                    text = image->text;
                    textNum = 1;
                }
        }
        co_await Wait(kBrickStep);
    }
    // Asks OnFrame for the next swing. If the tower turns out to be felled, Release or the next
    // state of a computer worker withdraws the request.
    choppingTowers = true;
    tower = TowerOf(towerObject);
    if (!tower || tower->life != 0) co_return;
    SetAnim(anim::kChop, false);
    SetAnim(anim::kIdle, true);
    towerObject->SetActive(false);
    // Without its tag the tower is no longer a match for FindClosestTower; ReGrowTowers restores
    // the tag.
    towerObject->SetTag(tags::kUntagged);
    for (size_t i = 0; i < collectibleTowersTransform.size(); ++i)
        if (collectibleTowersTransform[i] == towerObject) {
            collectibleTowersTransform.erase(collectibleTowersTransform.begin() + long(i));
            // Erased at the same index in both lists to keep the pairs aligned. The handle above
            // is a copy, so it remains valid after the erase.
            if (i < collectibleTowers.size()) collectibleTowers.erase(collectibleTowers.begin() + long(i));
            break;
        }
    Release();
    DecideAfterTower(false);
}

// Shows the next stack on the worker's back. collectedBricks is both the count and the index of
// the next free stack: with 2 carried, the stack at index 2 opens and the count becomes 3.
Sequence AIManager::OpenBricksBehind() {
    // Never past the last stack: a full back has nowhere to put another.
    if (collectedBricks < 0 || collectedBricks >= kMostStacks ||
        size_t(collectedBricks) >= collectedBricksBehind.size())
        co_return;
    Ref<> stack = collectedBricksBehind[size_t(collectedBricks)];
    // Counted before the bricks appear, so that the decision after this blow sees the stack at
    // any frame rate.
    collectedBricks += 1;
    PlaySound(world(), Sound::BrickStack, gameObject().position());
    if (!stack) co_return;
    stack->SetActive(true);
    const int n = stack->childCount();
    for (int i = 0; i < n; ++i) {
        // The stack may be destroyed during the wait, so the handle is tested before each brick.
        if (!stack) co_return;
        if (SceneObject* brick = stack->child(i)) brick->SetActive(true);
        co_await Wait(kStackBrickStep);
    }
}

// Brings back the towers this worker has chosen since they last regrew, in three passes whose
// order matters: the first relists them, the second resets those on the list, and the third
// refills the bricks the second has cleared.
Sequence AIManager::ReGrowTowers() {
    // Refuses blows from now on. The player's flag is cleared after the wait below, a computer
    // worker's when it next sets out or reaches the health tower.
    regrowingTowers = true;
    const int a = world().random.Range(0, 4);
    if (collectibleTowers.size() > kRegrowBelow - 1) co_return;
    auto listed = [this](const SceneObject* t) {
        for (auto& o : collectibleTowersTransform)
            if (o.Get() == t) return true;
        return false;
    };
    int regrown = 0;
    if (towers && towerPos) {
        for (int k = 0; k < towers->childCount(); ++k) {
            SceneObject* t = towers->child(k);
            Tower* tower = t->Get<Tower>();
            if (!tower) continue;
            for (size_t j = 0; j < selectedTowerArchive.size(); ++j) {
                if (selectedTowerArchive[j] != tower->ID) continue;
                // A tower that was chosen but never felled is still on the lists.
                if (!listed(t) && k < towerPos->childCount()) {
                    // Child k of towerPos is the place to stand for child k of towers, so both
                    // lists grow together and stay paired. With three towers left and two felled
                    // ones in the archive, the lists end at five.
                    collectibleTowers.emplace_back(towerPos->child(k));
                    collectibleTowersTransform.emplace_back(t);
                    ++regrown;
                }
                selectedTowerArchive.erase(selectedTowerArchive.begin() + long(j));
            }
        }
    }
    for (auto& o : collectibleTowersTransform) {
        Tower* tower = TowerOf(o);
        if (!tower) continue;
        for (size_t j = 0; j < selectedTowerArchiveForTransform.size(); ++j) {
            if (selectedTowerArchiveForTransform[j] != tower->ID) continue;
            // Puts back the tag from the level, so that the player's towers can be found by
            // FindClosestTower again.
            o->SetTag(LoadTag(*o));
            o->SetActive(true);
            tower->life = kFullTowerLife;
            tower->bricks.clear();
            selectedTowerArchiveForTransform.erase(selectedTowerArchiveForTransform.begin() + long(j));
        }
    }
    if (towers) {
        for (SceneObject* t : towers->children()) {
            Tower* tower = t->Get<Tower>();
            if (!tower) continue;
            for (size_t j = 0; j < selectedTowerArchiveForBricks.size(); ++j) {
                if (selectedTowerArchiveForBricks[j] != tower->ID) continue;
                // Refilled from scratch, so a tower never lists a brick twice.
                tower->bricks.clear();
                // The children are the full set of bricks, including those hidden by earlier
                // blows, so this restores the tower as it was built.
                for (SceneObject* b : t->children()) {
                    tower->bricks.emplace_back(b);
                    b->SetActive(true);
                }
                selectedTowerArchiveForBricks.erase(selectedTowerArchiveForBricks.begin() + long(j));
            }
        }
    }
    record.regrowths += 1;
    record.lastRegrown = regrown;
    co_await Wait(kRegrowWait);
    if (IsPlayer()) {
        regrowingTowers = false;
        co_return;
    }
    // A worker that has set off for the health tower meanwhile keeps to it.
    if (playState == PlayState::GoToCollectHP || playState == PlayState::CollectHP) co_return;
    auto go = [this](PlayState s) {
        GoTo(s);
        choppingTowers = false;
    };
    // The same rule as in DecideAfterTower, judged after the wait, so an attack or a stack that
    // came in that second counts.
    if (Attacked() && collectedBricks >= kStacksPerSoldier) {
        go(PlayState::BackToBase);
        co_return;
    }
    // Not attacked, or attacked with too few stacks for a soldier.
    if (a > 1)
        go(PlayState::BackToBase);
    else if (InStart())
        go(PlayState::GoToCollect);
}

// Hides the text and blanks the brick icons. Resetting textNum allows the text to be shown for a
// later stack.
void AIManager::CanvasGrp() {
    if (text) {
        textNum = 0;
        text->SetActive(false);
    }
    if (!bircksParent) return;
    for (SceneObject* icon : bircksParent->children())
        if (auto* fade = FadeOf(*icon)) fade->alpha = 0;
}

// Finds an icon's FadeGroup and remembers it, so the fade does not search the components on each
// frame. The key is a bare address, which is why an entry counts only while its handle is alive.
// An icon without a group gives null and is not remembered.
FadeGroup* AIManager::FadeOf(SceneObject& icon) {
    for (auto& [object, fade] : fades_)
        if (object == &icon)
            if (FadeGroup* f = fade.Get()) return f;
    FadeGroup* f = icon.Get<FadeGroup>();
    if (!f) return nullptr;
    // The entries of objects that have gone (another may have been made at the same address)
    // make room first.
    std::erase_if(fades_, [](const auto& e) { return !e.second; });
    fades_.emplace_back(&icon, Ref<FadeGroup>(f));
    return f;
}

void AIManager::SetCanvasGroupAlpha() { StartSequence(sequences::kSetCanvasGroupAlpha); }

// Fades the icons of the last blow, which start at 1 and lose 0.1 a frame, so they are gone after
// about ten frames. An icon listed twice loses 0.2 a frame. The first icon decides when the
// sequence ends.
Sequence AIManager::FadeBrickImages() {
    for (;;) {
        for (auto& icon : brickImages)
            if (icon)
                if (auto* fade = FadeOf(*icon)) fade->alpha -= kIconFade;
        co_await NextFrame();
        // The next blow may have emptied the list meanwhile.
        if (brickImages.empty() || !brickImages.front()) co_return;
        auto* first = FadeOf(*brickImages.front());
        if (!first || first->alpha <= 0) co_return;
    }
}

// Unloads the back from the last stack to the first and the last brick to the first, then turns
// the stacks into soldiers and sends the worker collecting again.
Sequence AIManager::FillBase() {
    xOffSet = world().random.Range(-1.0f, 1.0f);
    zOffSet = world().random.Range(-1.0f, 1.0f);
    for (size_t s = collectedBricksBehind.size(); s-- > 0;) {
        Ref<> stack = collectedBricksBehind[s];
        if (!stack) continue;
        for (int c = stack->childCount(); c-- > 0;) {
            // The stack may lose children or vanish during the wait, and the index must not run
            // past what is left.
            if (!stack || c >= stack->childCount()) break;
            SceneObject* brick = stack->child(c);
            // Hidden bricks cost no wait, so a nearly empty back is unloaded quickly.
            if (!brick->activeSelf()) continue;
            brick->SetActive(false);
            co_await Wait(kFillStep);
        }
        if (stack) stack->SetActive(false);
    }
    if (collectedBricks >= kStacksPerSoldier)
        for (int i = collectedBricks / kStacksPerSoldier; i > 0; --i) Spawn();
    // The match may have ended while the bricks were being hidden, and the worker must not be sent
    // back to work then.
    if (!InStart()) co_return;
    if (!IsPlayer() && myNexus) myNexus->isAttacked = false;
    GoTo(PlayState::GoToCollect);
    collectedBricks = 0;
    if (IsPlayer()) {
        // Undoes the hold that OnTrigger placed on the pad; without it the player could not move
        // after unloading.
        SetHeld(false);
    }
}

// Makes one soldier of the kind set in SpawnPointType, gives it its number, side and target, and
// updates the count on screen. The number and counts rise only once a soldier exists, so a failed
// spawn leaves no gap.
void AIManager::Spawn() {
    xOffSet = world().random.Range(-1.0f, 1.0f);
    zOffSet = world().random.Range(-1.0f, 1.0f);
    if (!SpawnsSoldiers(*this)) return;
    const bool melee = SpawnPointType == ::bs::SpawnPointType::Melee;
    const TemplateRef& creep = melee ? meleeCreep : rangedCreep;
    const Ref<>& point = melee ? spawnPointMelee : spawnPointRanged;
    if (!point) return;
    SceneObject* soldier = world().Instantiate(creep, point.Get());
    if (!soldier) return;
    const Vec3 p = gameObject().position();
    // Placed up to one unit from the worker in x and z, at the worker's height, so several
    // soldiers from one load do not all stand on the same spot.
    soldier->SetPosition(Vec3(p.x + xOffSet, p.y, p.z + zOffSet));
    cornermenID += 1;
    auto* c = soldier->Get<CornermanManager>();
    if (c) {
        c->ID = cornermenID;
        // Only the player's soldiers fight Green; those of any other side fight Blue.
        c->fightWhom = midMan == MidMan::Player ? FightWhom::Green : FightWhom::Blue;
        c->creepType = melee ? CreepType::Melee : CreepType::Ranged;
        c->enemyBase = enemyBase;
        c->aIManager = this;
    }
    creeps.emplace_back(soldier);
    PlaySound(world(), Sound::Spawn, soldier->position());
    int& count = melee ? meleeCount : rangedCount;
    count += 1;
    if (!gameManager) return;
    MyGameManager& gm = *gameManager;
    // One label for each pair of side and kind. A worker that is not the player's writes to the
    // green labels.
    const Ref<TextLabel>& label = midMan == MidMan::Player ? (melee ? gm.blueMeleeCreepText : gm.blueRangedCreepText)
                                                           : (melee ? gm.greenMeleeCreepText : gm.greenRangedCreepText);
    if (!label) return;
    label->text = std::to_string(count);
    if (auto* a = label->GetComponent<Animator>()) a->SetTrigger(anim::kScale);
}

// Binds names to members. Each string is written apart from the member it stands for, so renaming
// a member in code leaves its registered name unchanged.
void AIManager::Describe(TypeBuilder<AIManager>& t) {
    using A = AIManager;
    t.Field("stickMotor", &A::stickMotor)
        .Field("rigid", &A::rigid)
        .Field("gameManager", &A::gameManager)
        .Field("bircksBehind", &A::bircksBehind)
        .Field("velocity", &A::velocity)
        .Field("previousPos", &A::previousPos)
        .Field("canMove", &A::canMove)
        .Field("chopping", &A::chopping)
        .Field("ChopFeedBack", &A::ChopFeedBack)
        .Field("cornerFeedback", &A::cornerFeedback)
        .Field("HPFeedback", &A::HPFeedback)
        .Field("rangedCreep", &A::rangedCreep)
        .Required(&A::SpawnsRanged)
        .Field("meleeCreep", &A::meleeCreep)
        .Required(&A::SpawnsMelee)
        .Field("bricks", &A::bricks)
        .Field("brickImages", &A::brickImages)
        .Field("_base", &A::_base)
        .Field("spawnPointMelee", &A::spawnPointMelee)
        .Field("spawnPointRanged", &A::spawnPointRanged)
        .Field("enemyBase", &A::enemyBase)
        .Field("SimpleTrail", &A::SimpleTrail)
        .Field("midMan", &A::midMan)
        .Field("animator", &A::animator)
        .Field("navMeshAgent", &A::navMeshAgent)
        .Field("collectibleTowers", &A::collectibleTowers)
        .Field("collectibleTowersTransform", &A::collectibleTowersTransform)
        .Field("collectedBricksBehind", &A::collectedBricksBehind)
        .Field("collectibleTowers_base", &A::collectibleTowers_base)
        .Field("collectibleTowersTransform_base", &A::collectibleTowersTransform_base)
        .Field("creeps", &A::creeps)
        .Field("collectedBricks", &A::collectedBricks)
        .Field("shuffleTowers", &A::shuffleTowers)
        .Field("selectedTower", &A::selectedTower)
        .Field("calculateDelay", &A::calculateDelay)
        .Field("cornermenID", &A::cornermenID)
        .Field("cornermen2ID", &A::cornermen2ID)
        .Field("numOfSpawnPoints", &A::numOfSpawnPoints)
        .Field("textNum", &A::textNum)
        .Field("setWin", &A::setWin)
        .Field("meleeCount", &A::meleeCount)
        .Field("rangedCount", &A::rangedCount)
        .Field("calcHP", &A::calcHP)
        .Field("switchHPstate", &A::switchHPstate)
        .Field("delay", &A::delay)
        .Field("arrived", &A::arrived)
        .Field("goToBricks", &A::goToBricks)
        .Field("playState", &A::playState)
        .Field("selectedTowerArchive", &A::selectedTowerArchive)
        .Field("selectedTowerArchiveForTransform", &A::selectedTowerArchiveForTransform)
        .Field("selectedTowerArchiveForBricks", &A::selectedTowerArchiveForBricks)
        .Field("text", &A::text)
        .Field("SpawnPointType", &A::SpawnPointType)
        .Field("enemyBaseLookAtPos", &A::enemyBaseLookAtPos)
        .Field("greenCreep", &A::greenCreep)
        .Field("blueCreep", &A::blueCreep)
        .Field("regrowingTowers", &A::regrowingTowers)
        .Field("choopeedTower", &A::choopeedTower)
        .Field("zOffSet", &A::zOffSet)
        .Field("xOffSet", &A::xOffSet)
        .Field("myNexus", &A::myNexus)
        .Field("towers", &A::towers)
        .Field("towerPos", &A::towerPos)
        .Field("grounds", &A::grounds)
        .Field("HP", &A::HP)
        .Field("HPTower", &A::HPTower)
        .Field("HPTowerPos", &A::HPTowerPos)
        .Field("brickFallPos", &A::brickFallPos)
        .Field("bircksParent", &A::bircksParent)
        .Field("bircksPrefab", &A::bircksPrefab)
        .Field("canvas", &A::canvas)
        .Field("StartPos", &A::StartPos)
        .Field("manager", &A::manager)
        .Field("choppedTower", &A::choppedTower)
        .Field("choppingTowers", &A::choppingTowers)
        .Field("chopCount", &A::chopCount)
        .Field("fill", &A::fill)
        .Field("fell", &A::fell)
        .Field("engel", &A::engel)
        .Field("closest", &A::closest)
        .Field("myTargetTower", &A::myTargetTower)
        .Field("playerTowers", &A::playerTowers);
    // ChopTower and DisableTowerBricks are registered separately, so whatever calls them must keep
    // the order: a blow is judged first and paid out second.
    t.Entry("ChopTower", &A::ChopTower)
        .Entry("ChopHP", &A::ChopHP)
        .Entry("ChopOff", &A::ChopOff)
        .Entry("GetUp", &A::GetUp)
        .Entry("DisableTowerBricks", &A::DisableTowerBricks)
        .Entry("CanvasGrp", &A::CanvasGrp)
        .Entry("SetCanvasGroupAlpha", &A::SetCanvasGroupAlpha);
    // These use the same constants as the StartSequence calls, so the two cannot drift apart. The
    // last one runs FadeBrickImages under a name that differs from the method's.
    t.Sequence(std::string(sequences::kDisableTowerBricksIE), &A::DisableTowerBricksIE)
        .Sequence(std::string(sequences::kOpenBricksBehind), &A::OpenBricksBehind)
        .Sequence(std::string(sequences::kReGrowTowers), &A::ReGrowTowers)
        .Sequence(std::string(sequences::kFillBase), &A::FillBase)
        .Sequence(std::string(sequences::kSetCanvasGroupAlpha), &A::FadeBrickImages);
}

BS_REGISTER_COMPONENT(AIManager)

}  // namespace bs
