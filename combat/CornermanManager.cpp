/*
 * Runs one soldier's fight, from its first pause to its death. OnFrame goes through numbered steps
 * in a fixed order: wait, pick a target through ChooseTarget, then either engage within range or
 * walk on. It deals no damage itself: it sets animator flags or arms the rocket, and damage
 * arrives through Hit and TakeBlow, with Die taking the soldier off its worker's books. The int
 * fields serve as once-only latches between frames, and MovementReset clears most of them when a
 * fight breaks off. Changes to a soldier's life or presence are reported to the roster, whose
 * ordered list the soldiers can share.
 */
#include "combat/CornermanManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "agents/AIManager.h"
#include "combat/Rocket.h"
#include "combat/SoldierRoster.h"
#include "match/GameEvents.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/audio/Audio.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/ui/TextLabel.h"

namespace bs {

namespace {
// Seconds of the random pause before a soldier acts, drawn anew after each engagement.
constexpr float kMaxDelay = 0.5f;
// The draw that decides which of two engaged soldiers strikes first.
constexpr float kTurnRange = 100000000.0f;
// Engagement thresholds on the squared distance (strictly below).
constexpr float kMeleeRangeSq = 2.5f;
// As plain distances the two limits are about 1.58 units for melee and 3.46 for ranged.
constexpr float kRangedRangeSq = 12.0f;
// World units per second of the straight walk.
constexpr float kSpeed = 5.0f;
// Seconds of real time before a ranged soldier may fire again after a hit.
constexpr float kReload = 2.0f;

// Height counts as well: 1 unit apart on the ground and 1.3 in height gives 1 + 1.69 = 2.69,
// already outside melee range.
float SquaredDistance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Null both for an empty reference and for an object without a soldier, so callers test the result
// once for either case.
CornermanManager* SoldierOf(const Ref<>& o) { return o ? o->Get<CornermanManager>() : nullptr; }

// The count label of a team and kind, chosen by the dying soldier's tag.
Ref<TextLabel> CountLabel(const MyGameManager& m, const SceneObject& dying, CreepType type) {
    const bool melee = type == CreepType::Melee;
    if (dying.CompareTag(tags::kBlue)) return melee ? m.blueMeleeCreepText : m.blueRangedCreepText;
    if (dying.CompareTag(tags::kGreen)) return melee ? m.greenMeleeCreepText : m.greenRangedCreepText;
    // Any other tag has no label; Die tests for this before it writes the count.
    return nullptr;
}
}  // namespace

void CornermanManager::OnCreate() {
    animator = GetComponent<Animator>();
    gameManager = world().FindFirst<MyGameManager>();
    roster_ = world().System<SoldierRoster>();
    if (roster_) roster_->Changed();
}

// Switching a soldier on or off, or destroying it, changes what the tag search finds.
void CornermanManager::OnEnable() {
    if (roster_) roster_->Changed();
}

void CornermanManager::OnDisable() {
    if (roster_) roster_->Changed();
}

void CornermanManager::OnDestroy() {
    if (roster_) roster_->Changed();
}

// Skips the turn when it would repeat the last one. The point, the position and the parent's
// rotation are the inputs of LookAt, and the local rotation must still be what the last call left,
// so a turn made by anything else in between causes a new LookAt. An input added to the facing has
// to join this comparison, or the soldier keeps a stale direction.
void CornermanManager::Face(Vec3 point) {
    SceneObject& o = gameObject();
    const Vec3 from = o.position();
    const Quat above = o.parent() ? o.parent()->rotation() : Quat(1, 0, 0, 0);
    if (faced_ && BitsEqual(faced_->point, point) && BitsEqual(faced_->from, from) && BitsEqual(faced_->above, above) &&
        BitsEqual(faced_->left, o.localRotation()))
        return;
    o.LookAt(point);
    faced_ = Facing{point, from, above, o.localRotation()};
}

// Takes one frame's step along the straight line, 0.1 units at 50 frames a second. A remaining
// distance no longer than the step lands exactly on the point, so the soldier does not overshoot
// and swing back, and a zero length never reaches the division.
void CornermanManager::MoveTowards(Vec3 point) {
    SceneObject& o = gameObject();
    const Vec3 p = o.position();
    const Vec3 d = point - p;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = kSpeed * time().deltaTime;
    if (len <= step || len == 0.0f)
        o.SetPosition(point);
    else
        o.SetPosition(p + d * (step / len));
}

// Ends an engagement before the soldier walks again. OnFrame calls it only while reset is 0, which
// engaging a foe sets, so it runs once per engagement. False means a ranged soldier has no rocket;
// the caller then gives up the frame, and reset stays 0 for another try.
bool CornermanManager::MovementReset() {
    if (creepType == CreepType::Ranged) {
        if (!rocket) return false;
        rocket->shoot = false;
        // A projectile still on its way would never report back once the launcher stands
        // still, and the soldier's `shoot` would stay set for good: take it away and reload.
        if (rocket->summon == 1 && rocket->rocket) {
            world().Destroy(*rocket->rocket);
            rocket->rocket = nullptr;
            ShootM();
        }
    }
    canAttack = false;
    attackRange = false;
    attack = 0;
    // Clearing these two latches makes the next frame draw a new pause and turn number, and new
    // offsets once that pause is over. The step taken in the current frame still uses the old
    // offsets.
    setOffset = 0;
    calculateDelay = 0;
    if (animator) {
        animator->SetBool(anim::kInRange, false);
        animator->SetBool(anim::kAttack, false);
        animator->SetBool(anim::kRun, true);
    }
    if (gameManager) gameManager->setRoads = 0;
    reset = 1;
    return true;
}

void CornermanManager::OnFrame() {
    Random& random = world().random;
    // 1. Pause.
    if (calculateDelay == 0) {
        // The delay is drawn once and then counted down on every frame. A draw of 0.25 s at 0.02 s
        // per frame returns early on 12 frames (0.01 left) and acts on the 13th. Afterwards it
        // just runs further below zero, until MovementReset clears calculateDelay.
        delay = random.Range(0.0f, kMaxDelay);
        calculateDelay = 1;
        attackRandomTurn = random.Range(-kTurnRange, kTurnRange);
    }
    delay -= time().deltaTime;
    if (delay > 0) return;

    // 2. Approach offsets.
    if (setOffset == 0) {
        // These draws come from the world's one generator, so adding, removing or reordering any
        // of them shifts the values that everything after them receives in a seeded run.
        xOffSet = random.Range(-1.0f, 1.0f);
        zOffSet = random.Range(0.0f, 1.0f);
        zOffSetForBase = random.Range(-1.0f, 1.0f);
        xOffSetForBase = random.Range(0.0f, 1.0f);
        setOffset = 1;
    }

    // 3. Team.
    std::string_view enemyTag, onLose, onWin;
    // Lose and Win are seen from the Player's side, so Green's soldiers celebrate a Lose and mourn
    // a Win. A soldier of any other cornerman stops here and neither fights nor walks.
    if (cornerman == Cornerman::Player) {
        enemyTag = tags::kGreen;
        onLose = anim::kDefeat;
        onWin = anim::kVictory;
    } else if (cornerman == Cornerman::Green) {
        enemyTag = tags::kBlue;
        onLose = anim::kVictory;
        onWin = anim::kDefeat;
    } else {
        return;
    }

    // 4. End of the round.
    if (!gameManager || !animator) return;
    const GameState state = gameManager->gameState;
    if (state == GameState::Lose || state == GameState::Win) {
        // setWin lets the trigger fire once, although this branch is entered on every frame after
        // the round ends.
        if (setWin == 0) {
            animator->SetBool(anim::kRun, false);
            animator->SetBool(anim::kAttack, false);
            animator->SetBool(anim::kInRange, false);
            animator->SetTrigger(state == GameState::Lose ? onLose : onWin);
            setWin = 1;
        }
        // After a Lose both teams are put at local height 0 and turned to their own worker's melee
        // spawn on each frame; after a Win they stay as they stood.
        if (state == GameState::Lose) {
            SceneObject& o = gameObject();
            const Vec3 local = o.localPosition();
            o.SetLocalPosition(Vec3(local.x, 0, local.z));
            if (!aIManager || !aIManager->spawnPointMelee) return;
            Face(aIManager->spawnPointMelee->position());
        }
        return;
    }

    // 5. Enemy list and target.
    CornermanManager* foe = ChooseTarget(enemyTag);

    // 6. Mode.
    if (foe) {
        goToBase = false;
        goToTarget = true;
    } else if (enemyBase) {
        goToBase = true;
        goToTarget = false;
    }
    // With neither a foe nor a base, goToTarget keeps its old value, but step 7 returns before it
    // is read.
    if (!enemyBase) goToBase = false;

    // 7. Engagement.
    const float threshold = creepType == CreepType::Melee ? kMeleeRangeSq : kRangedRangeSq;
    const Vec3 here = gameObject().position();
    // ChooseTarget returns a foe only together with a set target, so target can be dereferenced
    // here without a test.
    if (foe) {
        const Vec3 there = target->position();
        if (SquaredDistance(here, there) < threshold) {
            attackRange = true;
            goToTarget = false;
            // Arms MovementReset for the first frame on which the soldier has to walk again, for
            // instance because the foe moved out of range.
            reset = 0;
            Face(there);
            animator->SetBool(anim::kRun, false);
            animator->SetBool(anim::kInRange, true);
            // The higher draw opens the fight: with 7 against -3, the soldier holding 7 attacks
            // and the other waits until TakeBlow sets its canAttack. Once set, the flag holds
            // until MovementReset, so both go on striking.
            if (attackRandomTurn > foe->attackRandomTurn) canAttack = true;
            if (canAttack) {
                animator->SetBool(anim::kInRange, false);
                animator->SetBool(anim::kAttack, true);
                // shoot stays 1 after the launch and blocks a second one on the following frames;
                // CanShoot clears it after the reload.
                if (creepType == CreepType::Ranged && shoot == 0) {
                    if (!rocket) return;
                    rocket->summon = 0;
                    rocket->shoot = true;
                    rocket->target = target;
                    shoot = 1;
                }
            }
        }
    } else {
        if (!enemyBase) return;
        const Vec3 base = enemyBase->position();
        // The approach point takes the soldier's own height, so only the ground distance to the
        // base counts, unlike the test against a foe.
        const Vec3 approach(base.x + xOffSetForBase, here.y, base.z + zOffSetForBase);
        if (SquaredDistance(here, approach) < threshold) {
            goToBase = false;
            if (!aIManager || !aIManager->enemyBaseLookAtPos) return;
            Face(aIManager->enemyBaseLookAtPos->position());
            animator->SetBool(anim::kRun, false);
            animator->SetBool(anim::kAttack, true);
            if (creepType == CreepType::Ranged && shoot == 0) {
                if (!rocket) return;
                rocket->summon = 0;
                rocket->shoot = true;
                rocket->target = enemyBase;
                shoot = 1;
            }
        }
    }

    // 8. Walking at the target.
    if (goToTarget) {
        if (reset == 0 && !MovementReset()) return;
        if (!target) return;
        const Vec3 there = target->position();
        Face(there);
        // The soldier looks at the target itself but walks to a point beside it, which spreads out
        // those chasing the same foe. The offsets reach at most 1 on each axis, so the farthest
        // point is 1 + 1 = 2 in squared distance, still under the melee limit of 2.5 on level
        // ground. Larger offsets could leave a soldier standing out of reach.
        MoveTowards(Vec3(there.x + xOffSet, here.y, there.z + zOffSet));
    }
    // 9. Walking at the base.
    if (goToBase) {
        if (reset == 0 && !MovementReset()) return;
        if (!aIManager || !aIManager->enemyBaseLookAtPos || !enemyBase) return;
        Face(aIManager->enemyBaseLookAtPos->position());
        const Vec3 base = enemyBase->position();
        MoveTowards(Vec3(base.x + xOffSetForBase, here.y, base.z + zOffSetForBase));
    }
}

// Sets target to the head of the ordered enemy list and returns its soldier. Both paths must give
// the same order, since the shared flag may be switched in mid-battle. When no enemy is listed,
// the previous target is kept, and its soldier is returned if there is one.
CornermanManager* CornermanManager::ChooseTarget(std::string_view tag) {
    if (roster_ && roster_->shared) {
        sharedEnemies_ = roster_->Ordered(tag);
        if (sharedEnemies_->empty()) return SoldierOf(target);
        // The roster holds each object's first soldier, as SoldierOf finds it (components are
        // only ever added behind the others).
        const Ref<CornermanManager>& first = sharedEnemies_->front();
        target = first.Object();
        return first.Get();
    }
    // Dropping the shared list tells TakeBlow to go through this soldier's own enemies instead.
    sharedEnemies_.reset();
    FindClosestEnemy(tag);
    if (enemies.empty()) return SoldierOf(target);
    // Two stable sorts, by life and then by kind, on the search order.
    std::stable_sort(enemies.begin(), enemies.end(),
                     [](const Ref<>& a, const Ref<>& b) { return SoldierOf(a)->life < SoldierOf(b)->life; });
    // The later sort is the main key: kind first, then life, then search order. Lives 2, 1, 1
    // within one kind end up as second, third, first. Distance plays no part. The comparators need
    // no null test because CollectNearest keeps only objects that have a soldier.
    std::stable_sort(enemies.begin(), enemies.end(), [](const Ref<>& a, const Ref<>& b) {
        return SoldierOf(a)->creepType < SoldierOf(b)->creepType;
    });
    target = enemies.front();
    return SoldierOf(target);
}

// Refills out with the tagged soldiers that pass keep, in search order, and returns the nearest,
// or null if none passes. The strict comparison lets the first one found win a tie. found_ is a
// member so that its storage can be reused from one search to the next.
template <class Keep>
SceneObject* CornermanManager::CollectNearest(std::string_view tag, std::vector<Ref<>>& out, Keep keep) {
    world().FindAllWithTag(tag, found_);
    out.clear();
    const Vec3 p = gameObject().position();
    float best = std::numeric_limits<float>::infinity();
    SceneObject* nearest = nullptr;
    for (SceneObject* o : found_) {
        const CornermanManager* c = o->Get<CornermanManager>();
        if (!c || !keep(*c)) continue;
        out.emplace_back(o);
        const float sq = SquaredDistance(o->position(), p);
        if (sq < best) {
            best = sq;
            nearest = o;
        }
    }
    return nearest;
}

SceneObject* CornermanManager::FindClosestEnemy(std::string_view tag) {
    closest = nullptr;
    // A soldier killed earlier in this frame is still found until the frame ends; it is no
    // longer an enemy.
    SceneObject* nearest = CollectNearest(tag, enemies, [](const CornermanManager& c) { return c.life > 0; });
    closest = nearest;
    return nearest;
}

SceneObject* CornermanManager::FindClosestFriend(std::string_view tag, FightWhom _fightWhom) {
    closestFriend = nullptr;
    SceneObject* nearest = CollectNearest(tag, friends, [&](const CornermanManager& c) {
        // A soldier leaves itself out by ID rather than by object, so IDs have to be unique among
        // the soldiers sharing a tag.
        return c.fightWhom == _fightWhom && c.ID != ID;
    });
    closestFriend = nearest;
    return nearest;
}

// Picks the matching friend farthest from the base, not the nearest: distances 3, 7 and 5 give the
// one at 7. With no base, or no match farther than 0, friend_ keeps its earlier value and that is
// returned.
SceneObject* CornermanManager::FindFirend(std::string_view tag, FightWhom _fightWhom, const Ref<>& _base) {
    friends.clear();
    world().FindAllWithTag(tag, found_);
    if (!_base) return friend_.Get();
    const Vec3 b = _base->position();
    float best = 0;
    for (SceneObject* o : found_) {
        const CornermanManager* c = o->Get<CornermanManager>();
        if (!c || c->fightWhom != _fightWhom || c->ID == ID) continue;
        friends.emplace_back(o);
        const float d = std::sqrt(SquaredDistance(o->position(), b));
        if (d > best) {
            best = d;
            friend_ = o;
        }
    }
    return friend_.Get();
}

// Runs on the soldier being hit, which gains the right to strike back. The roster has to hear of
// the new life because the targeting order depends on it.
void CornermanManager::TakeBlow(CornermanManager& striker, const SceneObject& engagedWith, int damage) {
    life -= damage;
    canAttack = true;
    if (roster_) roster_->Changed();
    RaiseEvent(world(), event::SoldierHit{cornerman, ID, life});
    // Every enemy of the striker that stands engaged with it may now strike it.
    const SceneObject* me = &engagedWith;
    auto notify = [me](CornermanManager* e) {
        if (e && e->attackRange && e->target.Get() == me) e->canAttack = true;
    };
    // The striker's enemies are the victim's team. Exactly one of the two lists is current,
    // depending on the path ChooseTarget last took.
    if (striker.sharedEnemies_) {
        for (const Ref<CornermanManager>& e : *striker.sharedEnemies_) notify(e.Get());
    } else {
        for (const Ref<>& e : striker.enemies) notify(SoldierOf(e));
    }
}

void CornermanManager::Hit() {
    CornermanManager* t = SoldierOf(target);
    if (!t) return;
    // A target already at 0 takes no further damage, but the call to Die below is still made, so
    // that this striker too lets go of it.
    if (t->life >= 1) t->TakeBlow(*this, gameObject(), 1);
    PlaySound(world(), Sound::MeleeHit, t->gameObject().position());
    if (t->life <= 0) t->Die(*this);
}

void CornermanManager::Shoot(const Ref<>& _target) { (void)_target; }

void CornermanManager::ShootM() { StartSequence(sequences::kCanShoot); }

// Reopens fire by clearing shoot after the wait. canWaitShoot marks a wait in progress; a start
// that finds it set leaves shoot alone.
Sequence CornermanManager::CanShoot() {
    if (canWaitShoot == 0) {
        canWaitShoot = 1;
        co_await WaitRealtime(kReload);
        shoot = 0;
        canWaitShoot = 0;
        co_return;
    }
    canWaitShoot = 0;
}

void CornermanManager::Die(CornermanManager& killer) {
    // Two blows (or a blow and a projectile) in one frame both find the soldier at 0 or below
    // before its destruction applies; it leaves its worker and its count only once.
    if (!dead_) {
        dead_ = true;
        if (AIManager* agent = aIManager.Get()) {
            std::erase_if(agent->creeps, [this](const Ref<>& c) {
                const CornermanManager* s = SoldierOf(c);
                return s && s->ID == ID;
            });
            int& count = creepType == CreepType::Melee ? agent->meleeCount : agent->rangedCount;
            // count is a reference into the worker, so this lowers the worker's own number, and
            // the clamp keeps it from going below 0. It happens even when the killer has no game
            // manager; only the label is then left as it was.
            count = std::max(count - 1, 0);
            if (MyGameManager* m = killer.gameManager.Get()) {
                if (Ref<TextLabel> label = CountLabel(*m, gameObject(), creepType)) {
                    label->text = std::to_string(count);
                    if (auto* a = label->GetComponent<Animator>()) a->SetTrigger(anim::kScale);
                }
            }
        }
        RaiseEvent(world(), event::SoldierDeath{cornerman, creepType, ID});
        world().Destroy(gameObject());
    }
    // Outside the dead_ test on purpose: each killer has to drop the target, including one whose
    // blow came second.
    killer.target = nullptr;
}

void CornermanManager::Describe(TypeBuilder<CornermanManager>& t) {
    using C = CornermanManager;
    // The strings are the names the fields are registered under, separate from the C++
    // identifiers: friend_ appears as "friend", a word C++ reserves.
    t.Field("fightWhom", &C::fightWhom)
        .Field("cornerman", &C::cornerman)
        .Field("creepType", &C::creepType)
        .Field("straightQ", &C::straightQ)
        .Field("rightQ", &C::rightQ)
        .Field("leftQ", &C::leftQ)
        .Field("ID", &C::ID)
        .Field("life", &C::life)
        .Field("attack", &C::attack)
        .Field("setOffset", &C::setOffset)
        .Field("calculateDelay", &C::calculateDelay)
        .Field("reset", &C::reset)
        .Field("shoot", &C::shoot)
        .Field("setWin", &C::setWin)
        .Field("zOffSet", &C::zOffSet)
        .Field("xOffSet", &C::xOffSet)
        .Field("delay", &C::delay)
        .Field("zOffSetForBase", &C::zOffSetForBase)
        .Field("attackRandomTurn", &C::attackRandomTurn)
        .Field("xOffSetForBase", &C::xOffSetForBase)
        .Field("animator", &C::animator)
        .Field("gameManager", &C::gameManager)
        .Field("goToBase", &C::goToBase)
        .Field("goToTarget", &C::goToTarget)
        .Field("canAttack", &C::canAttack)
        .Field("attackRange", &C::attackRange)
        .Field("closest", &C::closest)
        .Field("target", &C::target)
        .Field("closestFriend", &C::closestFriend)
        .Field("friend", &C::friend_)
        .Field("enemies", &C::enemies)
        .Field("friends", &C::friends)
        .Field("enemyBase", &C::enemyBase)
        .Field("rocket", &C::rocket)
        .Field("aIManager", &C::aIManager);
    t.Entry("Hit", &C::Hit).Entry("ShootM", &C::ShootM);
    // ShootM starts the sequence by this same constant, so the two have to change together.
    t.Sequence(std::string(sequences::kCanShoot), &C::CanShoot);
}

BS_REGISTER_COMPONENT(CornermanManager)

}  // namespace bs
