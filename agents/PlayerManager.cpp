/*
 * Readies a worker marked as the player's once, then turns its movement into animation flags frame
 * by frame. OnCreate looks up the components on its own object and the match manager in the scene,
 * and copies the tower lists. OnFrame measures speed from the object's position, but picks walking
 * or standing from the rigid body's velocity. The two share the animator and rigid references,
 * which creation fills and the frame step tests before use. Describe gives the members their text
 * names.
 */
#include "agents/PlayerManager.h"

#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/FeedbackPlayer.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace bs {

void PlayerManager::OnCreate() {
    animator = GetComponent<Animator>();
    rigid = GetComponent<Rigidbody>();
    gameManager = world().FindFirst<MyGameManager>();
    midMan = MidMan::Player;
    // The lists are index pairs, so entry i is copied from both or from neither. With 3 towers and
    // 2 transforms, i = 2 returns from OnCreate after two pairs, and the trail and agent steps
    // below do not run.
    for (size_t i = 0; i < collectibleTowers.size(); ++i) {
        if (i >= collectibleTowersTransform.size()) return;
        collectibleTowers_base.push_back(collectibleTowers[i]);
        collectibleTowersTransform_base.push_back(collectibleTowersTransform[i]);
    }
    if (!SimpleTrail) return;
    SimpleTrail->Init();
    navMeshAgent = GetComponent<NavMeshAgent>();
    if (!navMeshAgent) return;
    navMeshAgent->SetEnabled(false);
}

void PlayerManager::OnFrame() {
    const Vec3 p = gameObject().position();
    const float dt = time().deltaTime;
    // A frame of no time (the game's clock stopped) measures nothing; it must not divide by 0.
    velocity = dt > 0 ? glm::length(p - previousPos) / dt : 0.0f;
    // Stored before the reference check and also on a frame of no time, so the next speed covers a
    // single frame's move. A move of 0.1 in 0.02 s gives 5 units a second.
    previousPos = p;
    if (!rigid || !animator) return;
    // An exact comparison: a remaining speed of any size on any axis counts as moving.
    const bool moving = rigid->velocity() != Vec3(0);
    // Moving while canMove is false, or standing while chopping is true, matches neither branch,
    // and the three flags keep their last values.
    if (moving && canMove) {
        // Each branch writes all three flags, so exactly one of them is true afterwards whichever
        // was set before.
        animator->SetBool(anim::kIdle, false);
        animator->SetBool(anim::kChop, false);
        animator->SetBool(anim::kWalk, true);
    } else if (!moving && !chopping) {
        animator->SetBool(anim::kWalk, false);
        animator->SetBool(anim::kChop, false);
        animator->SetBool(anim::kIdle, true);
    }
}

void PlayerManager::Describe(TypeBuilder<PlayerManager>& t) {
    using P = PlayerManager;
    // Each entry ties a text name to a member. The compiler checks the member but not the text, so
    // renaming a member leaves its text name as it was until that is edited too.
    t.Field("stickMotor", &P::stickMotor)
        .Field("midMan", &P::midMan)
        .Field("animator", &P::animator)
        .Field("rigid", &P::rigid)
        .Field("gameManager", &P::gameManager)
        .Field("bircksBehind", &P::bircksBehind)
        .Field("velocity", &P::velocity)
        .Field("previousPos", &P::previousPos)
        .Field("canMove", &P::canMove)
        .Field("chopping", &P::chopping)
        .Field("ChopFeedBack", &P::ChopFeedBack)
        .Field("cornerFeedback", &P::cornerFeedback)
        .Field("rangedCreep", &P::rangedCreep)
        .Field("meleeCreep", &P::meleeCreep)
        .Field("bricks", &P::bricks)
        .Field("brickImages", &P::brickImages)
        .Field("_base", &P::_base)
        .Field("spawnPointMelee", &P::spawnPointMelee)
        .Field("spawnPointRanged", &P::spawnPointRanged)
        .Field("enemyBase", &P::enemyBase)
        .Field("SimpleTrail", &P::SimpleTrail)
        .Field("navMeshAgent", &P::navMeshAgent)
        .Field("collectibleTowers", &P::collectibleTowers)
        .Field("collectibleTowersTransform", &P::collectibleTowersTransform)
        .Field("collectedBricksBehind", &P::collectedBricksBehind)
        .Field("collectibleTowers_base", &P::collectibleTowers_base)
        .Field("collectibleTowersTransform_base", &P::collectibleTowersTransform_base)
        .Field("creeps", &P::creeps)
        .Field("collectedBricks", &P::collectedBricks)
        .Field("shuffleTowers", &P::shuffleTowers)
        .Field("selectedTower", &P::selectedTower)
        .Field("calculateDelay", &P::calculateDelay)
        .Field("cornermenID", &P::cornermenID)
        .Field("cornermen2ID", &P::cornermen2ID)
        .Field("numOfSpawnPoints", &P::numOfSpawnPoints)
        .Field("textNum", &P::textNum)
        .Field("setWin", &P::setWin)
        .Field("meleeCount", &P::meleeCount)
        .Field("rangedCount", &P::rangedCount)
        .Field("delay", &P::delay)
        .Field("arrived", &P::arrived)
        .Field("goToBricks", &P::goToBricks)
        .Field("playState", &P::playState)
        .Field("selectedTowerArchive", &P::selectedTowerArchive)
        .Field("selectedTowerArchiveForTransform", &P::selectedTowerArchiveForTransform)
        .Field("selectedTowerArchiveForBricks", &P::selectedTowerArchiveForBricks)
        .Field("text", &P::text)
        .Field("SpawnPointType", &P::SpawnPointType)
        .Field("enemyBaseLookAtPos", &P::enemyBaseLookAtPos)
        .Field("greenCreep", &P::greenCreep)
        .Field("blueCreep", &P::blueCreep)
        .Field("regrowingTowers", &P::regrowingTowers)
        .Field("choopeedTower", &P::choopeedTower)
        .Field("zOffSet", &P::zOffSet)
        .Field("xOffSet", &P::xOffSet);
}

BS_REGISTER_COMPONENT(PlayerManager)

}  // namespace bs
