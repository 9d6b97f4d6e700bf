/*
 * Runs a computer worker in a loop: walk to a randomly drawn tower, chop it, stack its bricks on
 * the back, carry them home and turn them into soldiers. OnFrame acts only in the two walking
 * states; on arrival it hands over to the chop entry points or to the FillBase sequence, and these
 * hand back through Order. The steps share selectedTower, which indexes two parallel lists, so
 * both lists must shrink and grow together. Felled towers return through ReGrowTowers, which
 * matches the IDs archived at each draw against the lists copied at creation.
 */
#include "agents/AIYedek.h"

#include <algorithm>

#include "agents/AIManager.h"
#include "agents/Carrying.h"
#include "combat/CornermanManager.h"
#include "match/BrickImage.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Tower.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/FeedbackPlayer.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/ui/FadeGroup.h"

namespace bs {
namespace {
// Bricks taken off the tower by one run of DisableTowerBricksIE.
constexpr int kBricksPerStep = 5;
// Wait after each visible brick while pouring; the length of FillBase therefore grows with the
// bricks still shown on the back.
constexpr float kPourStep = 0.1f;
constexpr float kNarrowRadius = 0.5f;
// Life given to a regrown tower: three ChopTower calls bring it to 0 again.
constexpr int kRegrownLife = 3;

// False for every index into an empty list, so callers need no separate empty check.
bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }
}  // namespace

// Copies the tower lists pairwise and stops at the shorter one, so that entry i of both copies
// describes the same tower when ReGrowTowers reads them. The copies are made before the early
// returns and exist even for a worker without a trail. Such a worker gets no gameManager here, and
// OnFrame does nothing without one.
void AIYedek::OnCreate() {
    for (size_t i = 0; i < collectibleTowers.size(); ++i) {
        if (i >= collectibleTowersTransform.size()) break;
        collectibleTowers_base.push_back(collectibleTowers[i]);
        collectibleTowersTransform_base.push_back(collectibleTowersTransform[i]);
    }
    cornerManPlaces_base.insert(cornerManPlaces_base.end(), cornerManPlaces.begin(), cornerManPlaces.end());
    if (!SimpleTrail) return;
    SimpleTrail->Init();
    animator = GetComponent<Animator>();
    navMeshAgent = GetComponent<NavMeshAgent>();
    gameManager = world().FindFirst<MyGameManager>();
    if (!navMeshAgent) return;
    // The agent stays off until StartWalk enables it for the first trip.
    navMeshAgent->SetEnabled(false);
}

// Looks the tower up afresh from selectedTower on each call. Sequences call it again after their
// waits instead of keeping the pointer, because the lists may have changed meanwhile. Callers must
// handle nullptr.
Tower* AIYedek::PresentTower() const {
    if (!InRange(selectedTower, collectibleTowersTransform.size())) return nullptr;
    return TowerOf(collectibleTowersTransform[static_cast<size_t>(selectedTower)]);
}

// Holds the worker back for a random pause before each trip. calculateDelay makes the draw happen
// once; it then stays 1, so after the pause this returns false on every frame until Order resets
// it. A draw of 0.5 with frames of 0.1 holds the worker for about five frames.
bool AIYedek::StartDelay() {
    if (calculateDelay == 0) {
        delay = world().random.Range(0.0f, 1.0f);
        calculateDelay = 1;
    }
    if (delay > 0) delay -= time().deltaTime;
    return delay > 0;
}

// Setting shuffleTowers to 1 marks the trip as begun, so OnFrame neither restarts the walk nor
// draws another tower on the next frame.
void AIYedek::StartWalk() {
    animator->SetBool(anim::kIdle, false);
    animator->SetBool(anim::kWalk, true);
    navMeshAgent->SetEnabled(true);
    shuffleTowers = 1;
}

// The arrived flag makes this true at most once per trip, since OnFrame sets it on arrival and
// Order clears it. Being within stopping distance is not enough: the agent must also have no path
// left or be standing still.
bool AIYedek::Arrived() const {
    if (arrived || navMeshAgent->pathPending()) return false;
    return navMeshAgent->remainingDistance() <= navMeshAgent->stoppingDistance &&
           (!navMeshAgent->hasPath() || navMeshAgent->velocity() == Vec3(0));
}

// Starts a new trip: besides the state it clears the three per-trip values, so the next OnFrame
// draws a new pause, begins the walk again and can detect arrival. Setting playState alone would
// leave the old trip's progress in place.
void AIYedek::Order(PlayState state) {
    calculateDelay = 0;
    playState = state;
    shuffleTowers = 0;
    arrived = false;
}

// Callers read 0 as "chop another tower" and anything else as "go home". The upper bound is
// exclusive, so Purple draws from 0 to 3 and the others from 0 to 7, which makes Purple stay out
// more often.
int AIYedek::HomeOrTowerDraw() { return world().random.Range(0, midMan == MidMan::Purple ? 4 : 8); }

// Walks the worker home or to a tower. In both branches the destination is set again each frame,
// ahead of the arrival test. shuffleTowers tracks the trip: 0 not begun, 1 walking, 2 walking with
// the tower approach radius set.
void AIYedek::OnFrame() {
    if (!gameManager || gameManager->gameState != GameState::Start) return;
    if (playState != PlayState::BackToBase && playState != PlayState::GoToCollect) return;
    if (!animator || !navMeshAgent) return;
    if (StartDelay()) return;

    if (playState == PlayState::BackToBase) {
        if (shuffleTowers == 0) StartWalk();
        if (!_base) return;
        navMeshAgent->SetDestination(_base->position());
        if (!Arrived()) return;
        gameObject().LookAt(_base->position());
        animator->SetBool(anim::kWalk, false);
        animator->SetBool(anim::kIdle, true);
        StartSequence(sequences::kFillBase);
        playState = PlayState::FillBase;
        arrived = true;
        return;
    }

    if (shuffleTowers == 0) {
        // No tower to draw: wait for the regrowth to bring some back.
        if (collectibleTowers.empty()) return;
        selectedTower = world().random.Range(0, static_cast<int>(collectibleTowers.size()));
        // Archived at the draw, not at the felling; this ID is what later lets ReGrowTowers bring
        // the tower back.
        if (Tower* t = PresentTower()) selectedTowerArchive.push_back(t->ID);
        StartWalk();
    }
    if (!InRange(selectedTower, collectibleTowers.size()) || !collectibleTowers[static_cast<size_t>(selectedTower)])
        return;
    navMeshAgent->SetDestination(collectibleTowers[static_cast<size_t>(selectedTower)]->position());
    // Runs once per tower trip, on the frame the walk begins. The radius is not restored
    // afterwards, so the walk home uses it too.
    if (shuffleTowers == 1) {
        navMeshAgent->radius = kNarrowRadius;
        shuffleTowers = 2;
    }
    if (!Arrived()) return;
    if (InRange(selectedTower, collectibleTowersTransform.size()) &&
        collectibleTowersTransform[static_cast<size_t>(selectedTower)])
        gameObject().LookAt(collectibleTowersTransform[static_cast<size_t>(selectedTower)]->position());
    animator->SetBool(anim::kWalk, false);
    animator->SetBool(anim::kChop, true);
    if (SimpleTrail) SimpleTrail->Activate();
    arrived = true;
    playState = PlayState::Collect;
}

// Takes one life per blow; a tower already at 0 is left alone, so life does not run below it. Only
// the count changes here: the bricks, and the removal of a felled tower, are left to
// DisableTowerBricksIE, which reads this life at its end.
void AIYedek::ChopTower() {
    Tower* t = PresentTower();
    if (!t || t->life == 0) return;
    t->life -= 1;
    if (!ChopFeedBack) return;
    ChopFeedBack->SetScaleTarget(&t->gameObject());
    ChopFeedBack->Play();
}

void AIYedek::DisableTowerBricks() { StartSequence(sequences::kDisableTowerBricksIE); }

void AIYedek::CanvasGrp() {
    if (text) {
        // Lets DisableTowerBricksIE show a text again; while textNum is 1 it shows no other.
        textNum = 0;
        text->SetActive(false);
    }
    for (auto& icon : brickImages)
        if (icon)
            if (auto* fade = icon->Get<FadeGroup>()) fade->alpha = 0;
}

void AIYedek::FadeCanvasGroup() { StartSequence(sequences::kSetCanvasGroupAlpha); }

// Fades by 0.1 per frame, so a full icon takes about ten frames whatever the frame time. It works
// on the canvasGroup member, not on a copy: when a brick step picks another icon during the fade,
// the loop carries on with that one. The member is tested again after each wait because the icon
// may be gone by then.
Sequence AIYedek::SetCanvasGroupAlpha() {
    do {
        if (!canvasGroup) co_return;
        canvasGroup->alpha -= 0.1f;
        co_await NextFrame();
    } while (canvasGroup && canvasGroup->alpha > 0);
}

// The visible result of a blow: five bricks leave the tower one by one, each with a random icon,
// then one stack appears on the back. If the blow took the last life, the tower is removed and the
// next order chosen. The tower is looked up again after the waits.
Sequence AIYedek::DisableTowerBricksIE() {
    brickImages.clear();
    for (int step = 0; step < kBricksPerStep; ++step) {
        Tower* t = PresentTower();
        if (t && !t->bricks.empty() && t->bricks.back()) t->bricks.back()->SetActive(false);
        if (!bricks.empty()) {
            const int a = world().random.Range(0, static_cast<int>(bricks.size()));
            const Ref<>& icon = bricks[static_cast<size_t>(a)];
            if (icon) {
                canvasGroup = icon->Get<FadeGroup>();
                if (canvasGroup) canvasGroup->alpha = 1;
                if (animator) animator->SetTrigger(anim::BrickIconTrigger(a));
                brickImages.push_back(icon);
                // The stack being earned is not counted yet, hence the + 1: the text appears when
                // this stack completes a group worth one soldier round, and textNum limits it to
                // one icon.
                if ((collectedBricks + 1) % kStacksPerSoldier == 0 && textNum == 0) {
                    if (auto* image = icon->Get<BrickImage>(); image && image->text) {
                        image->text->SetActive(true);
                        text = image->text;
                        textNum = 1;
                    }
                }
            }
        }
        // Popped even when the entry is null, so that a missing brick does not block those below
        // it.
        if (t && !t->bricks.empty()) t->bricks.pop_back();
        co_await Wait(kBrickStep);
    }

    // collectedBricks is still the count before this blow and so indexes the next unused stack:
    // with 4 carried, entry 4 is the fifth stack. The increment must stay after this block.
    if (InRange(collectedBricks, collectedBricksBehind.size()) && collectedBricksBehind[static_cast<size_t>(collectedBricks)]) {
        Ref<> stack = collectedBricksBehind[static_cast<size_t>(collectedBricks)];
        stack->SetActive(true);
        for (int i = 0; stack && i < stack->childCount(); ++i) {
            stack->child(i)->SetActive(true);
            co_await Wait(kStackBrickStep);
        }
    }
    // The count stops at kMostStacks; further blows still take bricks off the tower but add
    // nothing to the load.
    if (collectedBricks <= kMostStacks - 1) collectedBricks += 1;

    // Life above 0 means more blows are due, so the worker stays in its chopping state.
    Tower* t = PresentTower();
    if (!t || t->life != 0) co_return;
    t->gameObject().SetActive(false);
    // A non-null PresentTower has already proved selectedTower to be in range for this list. The
    // same index goes from both lists to keep them parallel; from here on selectedTower no longer
    // names the felled tower.
    collectibleTowersTransform.erase(collectibleTowersTransform.begin() + selectedTower);
    if (InRange(selectedTower, collectibleTowers.size()))
        collectibleTowers.erase(collectibleTowers.begin() + selectedTower);
    if (SimpleTrail) SimpleTrail->Deactivate();
    if (animator) {
        animator->SetBool(anim::kChop, false);
        animator->SetBool(anim::kIdle, true);
    }
    const int r = HomeOrTowerDraw();
    // With three towers or fewer left, the decision passes to ReGrowTowers, which makes its own
    // draw; the one above is then unused.
    if (collectibleTowers.size() < 4) {
        StartSequence(sequences::kReGrowTowers);
        co_return;
    }
    if (r != 0)
        Order(PlayState::BackToBase);
    else if (gameManager && gameManager->gameState == GameState::Start)
        Order(PlayState::GoToCollect);
}

// Waits, then puts every archived tower back on both lists with its bricks and life restored, and
// sends the worker on. For example, of six towers with distinct IDs the third felling leaves
// three; the three archived IDs match three base entries and the lists hold six again.
Sequence AIYedek::ReGrowTowers() {
    const int r = HomeOrTowerDraw();
    co_await Wait(1);
    if (collectibleTowers.size() <= 3) {
        for (size_t i = 0; i < collectibleTowersTransform_base.size(); ++i) {
            Tower* base = TowerOf(collectibleTowersTransform_base[i]);
            for (size_t n = 0; base && n < selectedTowerArchive.size(); ++n) {
                const int id = selectedTowerArchive[n];
                if (base->ID != id) continue;
                if (i < collectibleTowers_base.size()) collectibleTowers.push_back(collectibleTowers_base[i]);
                collectibleTowersTransform.push_back(collectibleTowersTransform_base[i]);
                // Searches the live list by ID, which now includes the entry just added, and
                // refills its bricks from bricks_base because chopping emptied the working list.
                for (auto& entry : collectibleTowersTransform) {
                    Tower* t = TowerOf(entry);
                    if (!t || t->ID != id) continue;
                    entry->SetActive(true);
                    t->life = kRegrownLife;
                    t->bricks.clear();
                    for (auto& brick : t->bricks_base) {
                        t->bricks.push_back(brick);
                        if (brick) brick->SetActive(true);
                    }
                }
                // The entry that moves into place n is not compared for this tower.
                selectedTowerArchive.erase(selectedTowerArchive.begin() + static_cast<std::ptrdiff_t>(n));
            }
            // Repeated for each base tower, but r is drawn once and there is no wait in between,
            // so the repeats give the same order.
            if (r != 0)
                Order(PlayState::BackToBase);
            else if (gameManager && gameManager->gameState == GameState::Start)
                Order(PlayState::GoToCollect);
        }
    }
    co_await NextFrame();
}

// Empties the back from the last stack and last brick to the first, then spawns one round per full
// group of stacks. References are tested again after each wait, since a stack may be destroyed
// during it.
Sequence AIYedek::FillBase() {
    for (size_t s = collectedBricksBehind.size(); s-- > 0;) {
        Ref<> stack = collectedBricksBehind[s];
        if (!stack) continue;
        for (int c = stack->childCount(); c-- > 0;) {
            if (!stack) break;
            SceneObject* brick = stack->child(c);
            // Hidden bricks cost no wait.
            if (!brick->activeSelf()) continue;
            brick->SetActive(false);
            co_await Wait(kPourStep);
        }
        if (stack) stack->SetActive(false);
    }
    // Integer division: stacks beyond the last full group earn nothing and are lost when the count
    // is reset below. All rounds spawn without a wait between them.
    if (collectedBricks > 2)
        for (int round = 0; round < collectedBricks / kStacksPerSoldier; ++round) SpawnRound();
    // Once the match has left Start, the load count is kept and no new trip is ordered.
    if (gameManager && gameManager->gameState == GameState::Start) {
        collectedBricks = 0;
        Order(PlayState::GoToCollect);
    }
}

// Spawns a soldier at the given point and numbers it from the counter passed in, so each of the
// two spawn points keeps its own numbering. The counter rises before it is used as the ID, and
// also when the creep has no soldier component. A null point spawns nothing and leaves the counter
// alone.
CornermanManager* AIYedek::CreepAt(const Ref<>& point, int& counter) {
    if (!point) return nullptr;
    SceneObject* creep = world().Instantiate(cornerMan, point.Get());
    if (!creep) return nullptr;
    creep->SetPosition(point->position());
    counter += 1;
    // A creep template without the soldier component still stands where it was made.
    CornermanManager* soldier = creep->Get<CornermanManager>();
    if (soldier) soldier->ID = counter;
    return soldier;
}

// The spawn used while a team holds one spawn point, and for every Green round. Unlike CreepAt it
// plays the corner feedback and does not set the position after instantiating.
CornermanManager* AIYedek::SingleCreep() {
    if (!spawnPoint) return nullptr;
    SceneObject* creep = world().Instantiate(cornerMan, spawnPoint.Get());
    if (!creep) return nullptr;
    if (cornerFeedback) {
        cornerFeedback->SetScaleTarget(creep);
        cornerFeedback->Play();
    }
    cornermenID += 1;
    CornermanManager* soldier = creep->Get<CornermanManager>();
    if (soldier) soldier->ID = cornermenID;
    return soldier;
}

// Reads cornermen2ID after CreepAt has raised it, so the bonus grows with the soldiers sent from
// the second point: a counter of 1 adds 1 life, 2 adds 2, and 3 or more adds 3.
void AIYedek::LifeBonus(CornermanManager* creep) const {
    if (creep) creep->life += std::min(cornermen2ID, 3);
}

// Spawns the soldiers for one group of stacks and picks their targets by team and captured bases.
// The helpers accept null, so a failed spawn or an absent worker skips only its own soldier.
// Capture combinations without a branch spawn nothing.
void AIYedek::SpawnRound() {
    MyGameManager* m = gameManager.Get();
    if (!m) return;
    auto fight = [](CornermanManager* c, FightWhom whom) {
        if (c) c->fightWhom = whom;
    };
    auto troop = [](CornermanManager* c, std::vector<Ref<>>& troops) {
        if (c) troops.emplace_back(&c->gameObject());
    };
    // Another team's spawn point, through its worker; none when that worker is missing.
    auto melee = [](const Ref<AIManager>& w) { return w ? w->spawnPointMelee : Ref<>(); };
    auto ranged = [](const Ref<AIManager>& w) { return w ? w->spawnPointRanged : Ref<>(); };

    switch (midMan) {
        case MidMan::Green:
            fight(SingleCreep(), FightWhom::Blue);
            return;
        case MidMan::Purple: {
            // From the second spawn point on, the capture flags decide. Assignments to spawnPoint
            // and spawnPoint2 below persist into later rounds, so a branch that does not set a
            // point uses whatever it last held.
            if (numOfSpawnPoints == 1) {
                CornermanManager* c = SingleCreep();
                troop(c, m->purpleToYellowTroops);
                fight(c, FightWhom::Yellow);
                return;
            }
            const bool py = m->purpleCapturedYellowBase, pb = m->purpleCapturedBlueBase,
                       pg = m->purpleCapturedGreenBase;
            // Only the Yellow base is held: the second point is used as it stands and its soldier
            // gets the life bonus, while the first point moves to Yellow's melee pad.
            if (py && !pb && !pg) {
                CornermanManager* c = CreepAt(spawnPoint2, cornermen2ID);
                LifeBonus(c);
                fight(c, FightWhom::Blue);
                spawnPoint = melee(m->yellowAIManager);
                fight(CreepAt(spawnPoint, cornermenID), FightWhom::Green);
            } else if (py && pb && !pg) {
                // With Yellow and Blue both captured, each soldier is sent against Green, the one
                // base left.
                spawnPoint2 = ranged(m->blueAIManager);
                CornermanManager* c = CreepAt(spawnPoint2, cornermen2ID);
                LifeBonus(c);
                fight(c, FightWhom::Green);
                spawnPoint = melee(m->yellowAIManager);
                fight(CreepAt(spawnPoint, cornermenID), FightWhom::Green);
            } else if (!py && pb && !pg) {
                spawnPoint = melee(m->blueAIManager);
                fight(CreepAt(spawnPoint, cornermenID), FightWhom::Green);
                CornermanManager* c = CreepAt(spawnPoint2, cornermen2ID);
                troop(c, m->purpleToYellowTroops);
                fight(c, FightWhom::Yellow);
            }
            return;
        }
        case MidMan::Yellow: {
            if (numOfSpawnPoints == 1) {
                // No target is set here; the soldier keeps the fightWhom it was created with and
                // is only added to the troop list.
                troop(SingleCreep(), m->yellowToPurpleTroops);
                return;
            }
            const bool yp = m->yellowCapturedPurple, yg = m->yellowCapturedGreen, yb = m->yellowCapturedBlue;
            if (yp && !yg && !yb) {
                spawnPoint2 = ranged(m->purpleAIManager);
                fight(CreepAt(spawnPoint2, cornermen2ID), FightWhom::Blue);
                fight(CreepAt(spawnPoint, cornermenID), FightWhom::Green);
            } else if (yp && yg && !yb) {
                spawnPoint2 = ranged(m->purpleAIManager);
                fight(CreepAt(spawnPoint2, cornermen2ID), FightWhom::Blue);
                spawnPoint = melee(m->greenAIManager);
                fight(CreepAt(spawnPoint, cornermenID), FightWhom::Blue);
            } else if (!yp && yg && !yb) {
                // The Green pad sends its soldier to Blue, while the soldier from the second point
                // joins the troops against Purple.
                spawnPoint = melee(m->greenAIManager);
                fight(CreepAt(spawnPoint, cornermenID), FightWhom::Blue);
                CornermanManager* c = CreepAt(spawnPoint2, cornermen2ID);
                troop(c, m->yellowToPurpleTroops);
                fight(c, FightWhom::Purple);
            }
            return;
        }
        case MidMan::Player: return;
    }
}

// Makes the fields, entry points and sequences known by name. "SetCanvasGroupAlpha" stands for two
// things: the entry calls FadeCanvasGroup, which starts the sequence registered under the same
// name. A renamed sequence must keep matching the constant passed to StartSequence.
void AIYedek::Describe(TypeBuilder<AIYedek>& t) {
    using A = AIYedek;
    t.Field("reGrowFeedBacks", &A::reGrowFeedBacks)
        .Field("ChopFeedBack", &A::ChopFeedBack)
        .Field("cornerFeedback", &A::cornerFeedback)
        .Field("bricks", &A::bricks)
        .Field("brickImages", &A::brickImages)
        .Field("bricksPos", &A::bricksPos)
        .Field("_base", &A::_base)
        .Field("spawnPoint", &A::spawnPoint)
        .Field("spawnPoint2", &A::spawnPoint2)
        .Field("SimpleTrail", &A::SimpleTrail)
        .Field("midMan", &A::midMan)
        .Field("animator", &A::animator)
        .Field("navMeshAgent", &A::navMeshAgent)
        .Field("gameManager", &A::gameManager)
        .Field("bircksBehind", &A::bircksBehind)
        .Field("collectibleTowers", &A::collectibleTowers)
        .Field("collectibleTowersTransform", &A::collectibleTowersTransform)
        .Field("collectedBricksBehind", &A::collectedBricksBehind)
        .Field("collectibleTowers_base", &A::collectibleTowers_base)
        .Field("collectibleTowersTransform_base", &A::collectibleTowersTransform_base)
        .Field("collectedBricks", &A::collectedBricks)
        .Field("shuffleTowers", &A::shuffleTowers)
        .Field("selectedTower", &A::selectedTower)
        .Field("calculateDelay", &A::calculateDelay)
        .Field("cornermenID", &A::cornermenID)
        .Field("cornermen2ID", &A::cornermen2ID)
        .Field("numOfSpawnPoints", &A::numOfSpawnPoints)
        .Field("textNum", &A::textNum)
        .Field("delay", &A::delay)
        .Field("arrived", &A::arrived)
        .Field("goToBricks", &A::goToBricks)
        .Field("playState", &A::playState)
        .Field("cornerMan", &A::cornerMan)
        .Required()
        .Field("cornerManPlaces", &A::cornerManPlaces)
        .Field("cornerManPlaces_base", &A::cornerManPlaces_base)
        .Field("selectedTowerArchive", &A::selectedTowerArchive)
        .Field("canvasGroup", &A::canvasGroup)
        .Field("text", &A::text)
        .Field("spawnPoints", &A::spawnPoints)
        .Entry("ChopTower", &A::ChopTower)
        .Entry("DisableTowerBricks", &A::DisableTowerBricks)
        .Entry("CanvasGrp", &A::CanvasGrp)
        .Entry("SetCanvasGroupAlpha", &A::FadeCanvasGroup)
        .Sequence("SetCanvasGroupAlpha", &A::SetCanvasGroupAlpha)
        .Sequence("DisableTowerBricksIE", &A::DisableTowerBricksIE)
        .Sequence("ReGrowTowers", &A::ReGrowTowers)
        .Sequence("FillBase", &A::FillBase);
}

BS_REGISTER_COMPONENT(AIYedek)

}  // namespace bs
