#pragma once
// The older, self-contained variant of the team worker: one instance drives one team's worker.
// It walks to a brick tower, stands there while the scene's chop events (animation events of the
// worker, bound to ChopTower and DisableTowerBricks) take the tower apart, lights brick icons and
// fills brick stacks on its back, walks home, pours the stacks into the base and copies creep
// templates at its spawn points, following the capture state of the yellow and purple teams.
// No player steering, no obstacle falls and no health tower. Nothing else in the game refers to
// it; a scene may put it on a worker in place of AIManager.
//
// A brick, stack or tower that the scene did not provide is skipped: a tower with fewer bricks
// than a chop step takes, fewer than 28 carried stacks, an empty tower list when one is drawn.
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Component.h"

namespace bs {

class Animator;
class BladeTrail;
class CornermanManager;
class FadeGroup;
class FeedbackPlayer;
class MyGameManager;
class NavMeshAgent;
class Tower;

class AIYedek : public Component {
public:
    /// Scene value; used by no operation.
    std::vector<Ref<FeedbackPlayer>> reGrowFeedBacks;
    /// Played on every chop, its scale feedback aimed at the chopped tower.
    Ref<FeedbackPlayer> ChopFeedBack;
    /// Played for each creep made at a single spawn point, aimed at the new creep.
    Ref<FeedbackPlayer> cornerFeedback;
    /// Brick icons, each with a fade group and a BrickImage: lit while chopping.
    std::vector<Ref<>> bricks;
    /// Icons lit in the present chop step.
    std::vector<Ref<>> brickImages;
    /// Scene value; not used.
    std::vector<Vec3> bricksPos;
    /// The team's base, walked to and faced when returning.
    Ref<> _base;
    /// First creep spawn point; another team's in some capture cases.
    Ref<> spawnPoint;
    /// Second creep spawn point; likewise.
    Ref<> spawnPoint2;
    /// The worker's axe trail.
    Ref<BladeTrail> SimpleTrail;
    MidMan midMan = MidMan::Player;
    /// The worker's own (creation).
    Ref<Animator> animator;
    /// The worker's own (creation), switched off until the first walk.
    Ref<NavMeshAgent> navMeshAgent;
    /// The match manager (creation).
    Ref<MyGameManager> gameManager;
    /// Scene value; not used.
    std::vector<Ref<>> bircksBehind;
    /// Towers still to chop (walk targets).
    std::vector<Ref<>> collectibleTowers;
    /// The same towers, index-paired, carrying the Tower component.
    std::vector<Ref<>> collectibleTowersTransform;
    /// Brick stacks on the worker's back; each stack's children are single bricks.
    std::vector<Ref<>> collectedBricksBehind;
    /// Copies of the two tower lists taken at creation.
    std::vector<Ref<>> collectibleTowers_base;
    std::vector<Ref<>> collectibleTowersTransform_base;
    /// Stacks carried (0..27).
    int collectedBricks = 0;
    /// Walk set-up phase: 0 not started, 1 started, 2 agent radius set.
    int shuffleTowers = 0;
    /// Index of the present tower in both tower lists.
    int selectedTower = 0;
    /// 1 once the start delay of the present walk is drawn.
    int calculateDelay = 0;
    /// Counters of creeps made at spawnPoint and at spawnPoint2.
    int cornermenID = 0;
    int cornermen2ID = 0;
    int numOfSpawnPoints = 1;
    /// 1 while a brick icon's text is shown.
    int textNum = 0;
    /// Remaining start delay of the present walk, seconds.
    float delay = 0;
    bool arrived = false;
    /// Not used.
    bool goToBricks = false;
    /// The scene's start state; none stands still.
    PlayState playState = PlayState::none;
    /// The creep template copied.
    TemplateRef cornerMan;
    /// Copied into cornerManPlaces_base at creation; not used otherwise.
    std::vector<Ref<>> cornerManPlaces;
    std::vector<Ref<>> cornerManPlaces_base;
    /// Tower IDs chosen so far, for regrowing.
    std::vector<int> selectedTowerArchive;
    /// The icon lit last.
    Ref<FadeGroup> canvasGroup;
    /// The icon text shown last.
    Ref<> text;
    /// Scene value; not used.
    SpawnPoints spawnPoints = SpawnPoints::Blue;

    void OnCreate() override;
    void OnFrame() override;

    /// One blow on the present tower: a chop off its life, with the chop feedback.
    void ChopTower();
    /// Starts DisableTowerBricksIE: the blow's bricks move into icons and onto the back.
    void DisableTowerBricks();
    /// Hides the shown icon text and fades every icon of the present step out.
    void CanvasGrp();
    /// The entry point the scene binds to start the timed sequence SetCanvasGroupAlpha.
    void FadeCanvasGroup();

    Sequence SetCanvasGroupAlpha();
    Sequence DisableTowerBricksIE();
    Sequence ReGrowTowers();
    Sequence FillBase();

    /// The spawn rule of one creep round, for this worker's team and the capture flags.
    void SpawnRound();

    static void Describe(TypeBuilder<AIYedek>& t);

private:
    // The Tower on collectibleTowersTransform[selectedTower], or nullptr when there is none.
    Tower* PresentTower() const;
    // Draws the start delay of a walk once and counts it down; true while still waiting.
    bool StartDelay();
    void StartWalk();
    // Arrived at the destination of the present walk (and not already marked arrived).
    bool Arrived() const;
    void Order(PlayState state);
    // Uniform draw in [0, 4) for purple and [0, 8) for the others: 0 sends it to a new tower.
    int HomeOrTowerDraw();
    // A creep at `point` with counter `counter` (copied there and placed on it); nullptr if it
    // could not be made.
    CornermanManager* CreepAt(const Ref<>& point, int& counter);
    // A creep at spawnPoint, unplaced, with the corner feedback.
    CornermanManager* SingleCreep();
    void LifeBonus(CornermanManager* creep) const;
};

}  // namespace bs
