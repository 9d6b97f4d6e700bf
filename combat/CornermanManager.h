#pragma once
// One soldier: picks a target among the living soldiers of the enemy team, walks straight at it
// (or at a point beside the enemy base), strikes or fires, and plays its end-of-round animation.
// Made by a worker's base filling, which sets ID, fightWhom, creepType, enemyBase and aIManager
// right after copying the template; the template supplies cornerman, the three rotations, life
// and, on ranged soldiers, rocket.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Component.h"

namespace bs {

class AIManager;
class Animator;
class MyGameManager;
class Rocket;
class SoldierRoster;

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
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Pause, approach offsets, end of the round, target, engagement, then a straight walk at
    /// the target or at the enemy base.
    void OnFrame() override;

    /// Refills `enemies` with every living soldier (life above 0) among the active objects
    /// tagged `tag`, in tag-search order, and returns the nearest of them (squared distance over
    /// all three axes; of equal distances the one found first), or nullptr.
    SceneObject* FindClosestEnemy(std::string_view tag);
    /// The nearest soldier tagged `tag` whose fightWhom is `_fightWhom`, this soldier left out
    /// (by ID); `friends` is refilled with every one that qualified.
    SceneObject* FindClosestFriend(std::string_view tag, FightWhom _fightWhom);
    /// Of the soldiers tagged `tag` whose fightWhom is `_fightWhom` (this one left out), the one
    /// farthest from `_base`; `friend` keeps its value when none is farther than 0.
    SceneObject* FindFirend(std::string_view tag, FightWhom _fightWhom, const Ref<>& _base);

    /// One melee blow on `target`: a hit point off, the struck side may strike back, and the
    /// soldier death when its hit points are spent. Raised by the attack clip.
    void Hit();
    /// Has no effect.
    void Shoot(const Ref<>& _target);
    /// Starts the reload "CanShoot"; the launcher calls it after each shot on a soldier.
    void ShootM();

    /// Takes `damage` hit points off this soldier (its life is above 0) and lets it strike back;
    /// every entry of `striker`'s enemy list that stands engaged with `engagedWith` (the object
    /// that dealt the blow: the striker's own, or its launcher's) may strike too.
    void TakeBlow(CornermanManager& striker, const SceneObject& engagedWith, int damage);
    /// The soldier death of this soldier, killed by `killer`: it leaves its worker's list, its
    /// worker's count and label drop, and it is destroyed. A soldier dies once; the killer's
    /// target is cleared on every call.
    void Die(CornermanManager& killer);
    /// True from the soldier death on.
    bool dead() const { return dead_; }

    static void Describe(TypeBuilder<CornermanManager>& t);

private:
    // The reload: waits 2 s of real time, then the soldier may fire again. A start while another
    // waits ends at once, and clears the flag so that the start after it waits on its own.
    Sequence CanShoot();
    // Launcher off; canAttack, attackRange, attack, setOffset and calculateDelay cleared;
    // running on. A projectile still in flight is removed and the reload started, so that a
    // shot cut short does not leave the soldier unable to fire. False when a ranged soldier has
    // no launcher (the step ends).
    bool MovementReset();
    // Turns the soldier's forward axis at `point`, world up as its up (it tilts towards a point
    // above or below it).
    void Face(Vec3 point);
    void MoveTowards(Vec3 point);
    // Fills `enemies` and targets like the naive search, or from the roster; returns the
    // target's soldier (SoldierOf(target)).
    CornermanManager* ChooseTarget(std::string_view tag);
    // Refills `out` with the soldiers tagged `tag` that `keep` accepts, in tag-search order, and
    // returns the nearest of them (ties: the first found), or nullptr.
    template <class Keep>
    SceneObject* CollectNearest(std::string_view tag, std::vector<Ref<>>& out, Keep keep);

    int canWaitShoot = 0;
    bool dead_ = false;
    SoldierRoster* roster_ = nullptr;
    // The roster's order this soldier last engaged from (sharing on; `enemies` stays as it
    // was). It stands for `enemies` in the strike notification.
    std::shared_ptr<const std::vector<Ref<CornermanManager>>> sharedEnemies_;
    // Reused by the naive search so that it does not allocate each frame.
    std::vector<SceneObject*> found_;
    // What the last Face worked from (the point, the soldier's place, its parent's turn) and the
    // local rotation it left. A soldier in a fight faces the same point from the same place frame
    // after frame: while all four are as they were, turning again would give the very same bits.
    struct Facing {
        Vec3 point, from;
        Quat above, left;
    };
    std::optional<Facing> faced_;
};

}  // namespace bs
