#pragma once
// A reduced worker for the player's character: it only sets itself up and animates walking and
// standing. Nothing in the game refers to it. Its fields are a subset of AIManager's, with the
// same names and meanings; unlike AIManager it has no state machine, no contacts, no chopping,
// no sequences and no reaction to the end of the match, and it reads its own canMove and
// chopping flags (which nothing sets) instead of the motor's.
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Component.h"

namespace bs {

class Animator;
class BladeTrail;
class FeedbackPlayer;
class MyGameManager;
class NavMeshAgent;
class Rigidbody;
class TwinStickMotor;

class PlayerManager : public Component {
public:
    Ref<TwinStickMotor> stickMotor;
    /// Set to Player at creation.
    MidMan midMan = MidMan::Player;
    /// The worker's own animation controller (creation).
    Ref<Animator> animator;
    /// The worker's own rigid body (creation).
    Ref<Rigidbody> rigid;
    /// The first match manager in the scene (creation).
    Ref<MyGameManager> gameManager;
    std::vector<Ref<>> bircksBehind;
    /// Distance moved since the previous frame step over the frame time (0 for a frame of no time).
    float velocity = 0;
    Vec3 previousPos{0};
    /// Read by the frame step; nothing sets it.
    bool canMove = false;
    /// Read by the frame step; nothing sets it.
    bool chopping = false;
    Ref<FeedbackPlayer> ChopFeedBack;
    Ref<FeedbackPlayer> cornerFeedback;
    TemplateRef rangedCreep;
    TemplateRef meleeCreep;
    std::vector<Ref<>> bricks;
    std::vector<Ref<>> brickImages;
    Ref<> _base;
    Ref<> spawnPointMelee;
    Ref<> spawnPointRanged;
    Ref<> enemyBase;
    /// Initialised at creation.
    Ref<BladeTrail> SimpleTrail;
    /// The worker's own navigation agent (creation), switched off.
    Ref<NavMeshAgent> navMeshAgent;
    std::vector<Ref<>> collectibleTowers;
    std::vector<Ref<>> collectibleTowersTransform;
    std::vector<Ref<>> collectedBricksBehind;
    /// Copies of the two tower lists made at creation.
    std::vector<Ref<>> collectibleTowers_base;
    std::vector<Ref<>> collectibleTowersTransform_base;
    std::vector<Ref<>> creeps;
    int collectedBricks = 0;
    int shuffleTowers = 0;
    int selectedTower = 0;
    int calculateDelay = 0;
    int cornermenID = 0;
    int cornermen2ID = 0;
    int numOfSpawnPoints = 1;
    int textNum = 0;
    int setWin = 0;
    int meleeCount = 0;
    int rangedCount = 0;
    float delay = 0;
    bool arrived = false;
    bool goToBricks = false;
    PlayState playState = PlayState::none;
    std::vector<int> selectedTowerArchive;
    std::vector<int> selectedTowerArchiveForTransform;
    std::vector<int> selectedTowerArchiveForBricks;
    Ref<> text;
    ::bs::SpawnPointType SpawnPointType = ::bs::SpawnPointType::Melee;
    Ref<> enemyBaseLookAtPos;
    TemplateRef greenCreep;
    TemplateRef blueCreep;
    bool regrowingTowers = false;
    bool choopeedTower = false;
    float zOffSet = 0;
    float xOffSet = 0;

    /// Takes its own animator, rigid body and navigation agent (switched off), the match
    /// manager, makes itself the player's, copies the tower lists and readies the blade trail.
    void OnCreate() override;
    /// Measures the speed and switches between walking and standing.
    void OnFrame() override;

    static void Describe(TypeBuilder<PlayerManager>& t);
};

}  // namespace bs
