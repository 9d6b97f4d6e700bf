#pragma once
// A team's worker: chops brick towers, carries the bricks home and pours them into its base,
// where they become soldiers. The worker whose midMan is Player is steered by the player through
// the twin-stick motor on the same object; every other worker is driven by the computer through
// its navigation agent. Both kinds run this one component and are told apart by midMan alone.
//
// The frame step runs the worker's state machine; the trigger contact handles fall zones,
// obstacles and spawn pads; the chop and fall animations raise the entry points (ChopTower,
// DisableTowerBricks, ChopOff, GetUp, CanvasGrp, SetCanvasGroupAlpha); the timed sequences take
// bricks off towers, stack them on the worker's back, regrow felled towers and fill the base.
// Every list marked "level data" must exist in the level file (an empty list is fine). A missing reference ends the step that needs it, as everywhere in the game: in the
// creation step a missing SimpleTrail therefore leaves rigid, animator, gameManager,
// navMeshAgent and stickMotor unset, so every worker needs a blade trail.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Component.h"

namespace bs {

class Animator;
class Collider;
class BladeTrail;
class FadeGroup;
class FeedbackPlayer;
class GameManager;
class MyGameManager;
class NavMeshAgent;
class Nexus;
class Rigidbody;
class TwinStickMotor;

class AIManager : public Component {
public:
    /// The player's control on the worker's own object (creation). Every worker carries one.
    Ref<TwinStickMotor> stickMotor;
    /// The worker's rigid body (creation).
    Ref<Rigidbody> rigid;
    /// The first match manager in the scene (creation).
    Ref<MyGameManager> gameManager;
    std::vector<Ref<>> bircksBehind;
    /// Distance moved since the previous frame step over the frame time.
    float velocity = 0;
    /// Position at the previous frame step.
    Vec3 previousPos{0};
    bool canMove = false;
    bool chopping = false;
    /// Played at each counted blow on a brick tower (level data).
    Ref<FeedbackPlayer> ChopFeedBack;
    Ref<FeedbackPlayer> cornerFeedback;
    /// Played at each counted blow on the health tower (level data).
    Ref<FeedbackPlayer> HPFeedback;
    /// Soldier templates copied by the base filling (level data).
    TemplateRef rangedCreep;
    TemplateRef meleeCreep;
    /// The brick icons, indexed like the children of bircksParent (level data).
    std::vector<Ref<>> bricks;
    /// The icons shown during the current blow.
    std::vector<Ref<>> brickImages;
    /// Home point of a computer worker; the green worker picks a spawn point each trip.
    Ref<> _base;
    /// Parent of new melee soldiers; faced when the match ends.
    Ref<> spawnPointMelee;
    /// Parent of new ranged soldiers.
    Ref<> spawnPointRanged;
    /// Handed to every soldier this worker spawns.
    Ref<> enemyBase;
    /// Initialised at creation, activated whenever the worker starts chopping.
    Ref<BladeTrail> SimpleTrail;
    /// The worker's team; Player marks the player-driven worker.
    MidMan midMan = MidMan::Player;
    /// The worker's animation controller (creation).
    Ref<Animator> animator;
    /// The worker's navigation agent (creation); switched off at creation.
    Ref<NavMeshAgent> navMeshAgent;
    /// Stand points of the towers this worker may chop now; each carries the Tower ID of its tower.
    std::vector<Ref<>> collectibleTowers;
    /// The tower objects, index-parallel to collectibleTowers.
    std::vector<Ref<>> collectibleTowersTransform;
    /// Brick stacks shown on the worker's back, in order of filling (27 needed).
    std::vector<Ref<>> collectedBricksBehind;
    /// Copies of the two tower lists made at creation.
    std::vector<Ref<>> collectibleTowers_base;
    std::vector<Ref<>> collectibleTowersTransform_base;
    /// Live soldiers spawned by this worker, in order of spawning.
    std::vector<Ref<>> creeps;
    int collectedBricks = 0;
    int shuffleTowers = 0;
    int selectedTower = 0;
    int calculateDelay = 0;
    /// The last number given to a spawned soldier; the first soldier gets 1.
    int cornermenID = 0;
    int cornermen2ID = 0;
    /// Raised by the match manager when this team captures a base.
    int numOfSpawnPoints = 1;
    int textNum = 0;
    int setWin = 0;
    int meleeCount = 0;
    int rangedCount = 0;
    int calcHP = 0;
    int switchHPstate = 0;
    float delay = 0;
    bool arrived = false;
    bool goToBricks = false;
    /// What the worker is doing; the level value is the state at the start of the match.
    PlayState playState = PlayState::none;
    std::vector<int> selectedTowerArchive;
    std::vector<int> selectedTowerArchiveForTransform;
    std::vector<int> selectedTowerArchiveForBricks;
    /// The text object of the brick icon shown last.
    Ref<> text;
    /// Which spawn point the worker delivers to, and so which soldier it spawns.
    ::bs::SpawnPointType SpawnPointType = ::bs::SpawnPointType::Melee;
    /// Faced by this worker's soldiers while they attack the enemy base.
    Ref<> enemyBaseLookAtPos;
    TemplateRef greenCreep;
    TemplateRef blueCreep;
    bool regrowingTowers = false;
    bool choopeedTower = false;
    float zOffSet = 0;
    float xOffSet = 0;
    /// The worker's own base core.
    Ref<Nexus> myNexus;
    /// Parent of this worker's tower objects.
    Ref<> towers;
    /// Parent of the stand points; child k belongs to child k of towers.
    Ref<> towerPos;
    /// Ground pieces whose colliders switch off when the player's worker falls.
    std::vector<Ref<>> grounds;
    bool HP = false;
    Ref<> HPTower;
    Ref<> HPTowerPos;
    Ref<> brickFallPos;
    /// Parent of the brick icons on the worker's panel.
    Ref<> bircksParent;
    /// The falling-bricks effect copied when the player stumbles.
    TemplateRef bircksPrefab;
    Ref<> canvas;
    /// Position at creation; the frame step holds the worker at this height.
    Vec3 StartPos{0};
    /// The first level loader in the scene (creation).
    Ref<GameManager> manager;
    int choppedTower = 0;
    bool choppingTowers = false;
    int chopCount = 0;
    int fill = 0;
    bool fell = false;
    int engel = 0;
    /// Result of the last FindClosestTower.
    Ref<> closest;
    Ref<> myTargetTower;
    /// Every object found by the last FindClosestTower, in search order.
    std::vector<Ref<>> playerTowers;

    /// What the worker has done, for observers outside the game (the run trace); the game itself
    /// never reads it. Counters only grow; the "last" fields describe the latest event.
    struct Record {
        /// Blows that took bricks off a brick tower.
        int blows = 0;
        int lastBlowTowerID = 0;
        /// The tower's life after the latest blow.
        int lastBlowLife = 0;
        /// Regrowths that went past the "enough towers" check.
        int regrowths = 0;
        /// Towers the latest regrowth put back on the lists.
        int lastRegrown = 0;
    };
    Record record;

    /// Remembers the start position, copies the tower lists, finds the loader and the match
    /// manager, initialises the trail, takes the object's own components and switches the
    /// navigation agent off.
    void OnCreate() override;
    /// The state machine: end-of-match reactions, height hold, chop re-arm, health tower, the
    /// walks to a tower and home, and the player's walk animation.
    void OnFrame() override;
    /// Fall zones ("zemin") and obstacles ("engel") for the player's worker; spawn pads ("melee",
    /// "ranged") for every worker.
    void OnTrigger(Collider& other) override;

    // Entry points raised by the worker's animation events.
    /// One blow of the chop. Counts it (at most three per tower, none while a block flag is set,
    /// none on a felled tower) and plays the feedback; at 27 stacks the worker heads home
    /// instead. The third counted blow on the health tower ends that chop (ChopHP).
    void ChopTower();
    /// The end of the health-tower chop: the tower goes, its notice goes, the worker's core
    /// gains 20 life (at most 60) if the tower was still up, and the worker moves on.
    void ChopHP();
    /// The chop clip ended.
    void ChopOff();
    /// The fall clip ended: the player's worker may move again.
    void GetUp();
    /// Starts this blow's brick steps ("DisableTowerBricksIE", and "OpenBricksBehind" when the
    /// blow counted on a brick tower).
    void DisableTowerBricks();
    /// Hides the last brick icon text and clears every icon.
    void CanvasGrp();
    /// Starts the fade of this blow's brick icons.
    void SetCanvasGroupAlpha();

    /// Tags every soldier of this worker with its team's tag ("green" or "blue"); other teams
    /// are left alone.
    void Tag();
    /// The nearest active object carrying `tag` (squared distance over all three axes; of equal
    /// distances the one found first), or nullptr. Refills playerTowers with every hit.
    SceneObject* FindClosestTower(std::string_view tag);

    static void Describe(TypeBuilder<AIManager>& t);

private:
    // What the last ChopTower call made of its blow; DisableTowerBricks hands it to its steps.
    enum class Blow { Refused, Brick, Health };

    Sequence DisableTowerBricksIE();
    Sequence OpenBricksBehind();
    Sequence ReGrowTowers();
    Sequence FillBase();
    Sequence FadeBrickImages();

    bool IsPlayer() const { return midMan == MidMan::Player; }
    /// Only the blue and green workers send soldiers out, each kind from its own pad: the
    /// soldier templates are needed then.
    static bool SpawnsSoldiers(const AIManager& a) { return a.midMan == MidMan::Player || a.midMan == MidMan::Green; }
    static bool SpawnsMelee(const AIManager& a) { return SpawnsSoldiers(a) && a.spawnPointMelee; }
    static bool SpawnsRanged(const AIManager& a) { return SpawnsSoldiers(a) && a.spawnPointRanged; }
    bool InStart() const;
    bool Attacked() const;
    /// calculateDelay := 0, playState := S, shuffleTowers := 0, arrived := false.
    void GoTo(PlayState state);
    /// The pause of the current state: drawn once in [min, max], then counted down. True once it
    /// is over (at or below 0).
    bool PauseOver(float min, float max);
    /// Navigation arrival: not yet arrived, no path pending, within stopping distance, and
    /// either no path or standing still.
    bool WalkArrived() const;
    void StartWalk();
    void Face(const SceneObject& target);
    void SetAnim(std::string_view name, bool value);
    /// Held: the body kinematic and the motor may not move; else the reverse.
    void SetHeld(bool held);
    /// The player's worker walks again once a tower is done (others are left alone).
    void Release();
    /// What follows a finished tower (or a closing blow): regrow, go home or choose another.
    void DecideAfterTower(bool closingBlow);
    void PlayerWalkAnimation();
    void Spawn();
    const std::string& LoadTag(const SceneObject& tower) const;

    int r = 0;
    Blow lastBlow_ = Blow::Refused;
    Blow startingBlow_ = Blow::Refused;
    // The computer worker has made its own decision after the health tower went.
    bool hpSettled_ = false;
    // The tag each tower had when the level loaded; a regrown tower gets it back.
    std::vector<std::pair<Ref<>, std::string>> loadTags_;
    // Reused by FindClosestTower so that the per-frame search does not allocate.
    std::vector<SceneObject*> found_;
    // The fade of a brick icon, as icon.Get<FadeGroup>() finds it: the fades are set at every
    // blow and every frame while the icons fade, so each icon's is looked up once. An entry
    // stands while its object lives (an object's first fade stays its first: components are
    // only ever added behind the others).
    FadeGroup* FadeOf(SceneObject& icon);
    std::vector<std::pair<SceneObject*, Ref<FadeGroup>>> fades_;
};

}  // namespace bs
