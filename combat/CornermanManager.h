#pragma once
// One soldier: picks a target among the living soldiers of the enemy team, walks straight at it
// (or at a point beside the enemy base), strikes or fires, and plays its end-of-round animation.
// Made by a worker's base filling, which sets ID, fightWhom, creepType, enemyBase and aIManager
// right after copying the template; the template supplies cornerman, the three rotations, life
// and, on ranged soldiers, rocket.
#include <string_view>
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Component.h"

namespace bs {

class AIManager;
class Animator;
class MyGameManager;
class Rocket;

class CornermanManager : public Component {
public:
    /// The team this soldier fights: Green for blue soldiers, Blue for green ones.
    FightWhom fightWhom = FightWhom::Blue;
    /// The soldier's own team; decides the enemy tag and the end-of-round triggers.
    Cornerman cornerman = Cornerman::Player;
    CreepType creepType = CreepType::Melee;
    Quat straightQ{1, 0, 0, 0};
    Quat rightQ{1, 0, 0, 0};
    Quat leftQ{1, 0, 0, 0};
    /// The soldier's number within the worker that made it.
    int ID = 0;
    int life = 3;
    int attack = 0;
    int setOffset = 0;
    int calculateDelay = 0;
    int reset = 0;
    /// Ranged: 1 from a shot until the reload clears it.
    int shoot = 0;
    int setWin = 0;
    float zOffSet = 0;
    float xOffSet = 0;
    float delay = 0;
    float zOffSetForBase = 0;
    float attackRandomTurn = 0;
    float xOffSetForBase = 0;
    /// The controller on the soldier's own object (creation).
    Ref<Animator> animator;
    /// The match manager of the scene (creation).
    Ref<MyGameManager> gameManager;
    bool goToBase = false;
    bool goToTarget = false;
    bool canAttack = false;
    bool attackRange = false;
    Ref<> closest;
    Ref<> target;
    Ref<> closestFriend;
    /// Named "friend" in data files; friend is a C++ keyword.
    Ref<> friend_;
    std::vector<Ref<>> enemies;
    std::vector<Ref<>> friends;
    /// The enemy base this soldier marches on.
    Ref<> enemyBase;
    /// The projectile launcher of a ranged soldier.
    Ref<Rocket> rocket;
    /// The worker that made this soldier.
    Ref<AIManager> aIManager;

    /// Takes the soldier's own animator and the scene's match manager.
    void OnCreate() override;

    static void Describe(TypeBuilder<CornermanManager>& t);

private:
    int canWaitShoot = 0;
};

}  // namespace bs
