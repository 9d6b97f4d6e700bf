#include "agents/AIManager.h"

#include <limits>

#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/FeedbackPlayer.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace bs {

void AIManager::OnCreate() {
    StartPos = gameObject().position();
    for (size_t i = 0; i < collectibleTowers.size(); ++i) {
        if (i >= collectibleTowersTransform.size()) return;
        collectibleTowers_base.push_back(collectibleTowers[i]);
        collectibleTowersTransform_base.push_back(collectibleTowersTransform[i]);
    }
    manager = world().FindFirst<GameManager>();
    if (!SimpleTrail) return;
    SimpleTrail->Init();
    rigid = GetComponent<Rigidbody>();
    animator = GetComponent<Animator>();
    gameManager = world().FindFirst<MyGameManager>();
    navMeshAgent = GetComponent<NavMeshAgent>();
    stickMotor = GetComponent<TwinStickMotor>();
    if (!navMeshAgent) return;
    navMeshAgent->SetEnabled(false);
}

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
        .Field("meleeCreep", &A::meleeCreep)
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
}

BS_REGISTER_COMPONENT(AIManager)

}  // namespace bs
