#pragma once
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Input.h"

namespace bs {

class AIManager;
class Animator;
class Camera;
class FillImage;
class TextLabel;
class VirtualCamera;
class tester;

/// The match manager: one per level template. Holds the shared state of a round (game state,
/// health-tower flags, the computer teams' capture flags) and the references the level loader
/// hands over. Starts the round on the first touch, shows the health tower at 30 s of match
/// time and moves the road between the yellow and purple bases. Every other component finds it
/// as the one MyGameManager in the scene.
class MyGameManager : public Component {
public:
    Ref<AIManager> purpleAIManager, yellowAIManager, greenAIManager, blueAIManager;
    Material purpleBaseMat, yellowBaseMat;
    std::vector<Ref<>> playerCornerMen, greenCornerMen, purpleCornerMen, yellowCornerMen;
    Ref<> yellowBase, purpleBase, greenBase, playerBase;
    Ref<> playerToPurpleRoad, playerToGreenRoad, purpleToPlayerRoad, purpleToYellowRoad, yellowToPurpleRoad,
        yellowToGreenRoad, greenToYellowRoad, greenToPlayerRoad;
    Ref<> playerToPurpleFP, playerToGreenFP, purpleToPlayerFP, purpleToYellowFP, yellowToPurpleFP, yellowToGreenFP,
        greenToYellowFP, greenToPlayerFP;
    Ref<> playerCornerManGO, greenCornerManGo, yellowCornerManGO, purpleCornerManGO;
    float playerToPurpleRoadFlt = 0, playerToGreenRoadFlt = 0, purpleToPlayerRoadFlt = 0, purpleToYellowRoadFlt = 0,
          yellowToPurpleRoadFlt = 0, yellowToGreenRoadFlt = 0, greenToYellowRoadFlt = 0, greenToPlayerRoadFlt = 0;
    int playerCornermenNumber = 0, purpleCornermenNumber = 0, yellowCornermenNumber = 0, greenCornermenNumber = 0;
    /// Written 0 by every soldier that starts moving; nothing reads it.
    int setRoads = 0;
    int attack = 0;
    /// 1 once the round has started.
    int gameStarted = 0;
    GameState gameState = GameState::None;
    /// The play camera rig (loader).
    Ref<VirtualCamera> mainVirtualCam;
    /// The last first touch seen by a physics step; only its phase is used.
    Touch touch;
    /// Life bars of the two fighting bases (loader).
    Ref<FillImage> playerFillImage, greenFillImage;
    /// Base-core images; their controllers take the trigger "color" (loader).
    Ref<Animator> greenDiamondWhite, playerDiamondWhite;
    /// The pending road step; SetRoads writes None after a step.
    WhoKilledWho whoKilledWho = WhoKilledWho::None;
    bool purpleCapturedYellowBase = false, purpleCapturedBlueBase = false, purpleCapturedGreenBase = false,
         yellowCapturedPurple = false, yellowCapturedGreen = false, yellowCapturedBlue = false;
    std::vector<Ref<>> purpleToYellowTroops, yellowToPurpleTroops;
    /// Shown when the round starts (the loader appends its own).
    std::vector<Ref<>> closedObjects;
    /// Hidden when the round starts (the loader appends its own).
    std::vector<Ref<>> toCloseObjects;
    /// The level-start animation (loader).
    Ref<Animator> startAnim;
    Ref<TextLabel> greenMeleeCreepText, greenRangedCreepText, blueMeleeCreepText, blueRangedCreepText;
    bool HPTowerIsActive = false;
    /// The health tower, activated at 30 s of match time.
    Ref<> HPTower;
    /// The marker shown with the health tower (loader).
    Ref<> crossImage;
    bool ChoppedHPTower = false;
    /// True once the loader has wired the level; the round may start from then on.
    bool ready = false;
    /// The level's end cameras for a loss and for a win.
    Ref<Camera> AICamera, PlayerCamera;
    std::vector<Ref<>> enemies;

    /// Sets the start animation's "start" bool.
    void OnFirstFrame() override;
    /// Starts the round on a touch that begins while the level is ready.
    void OnPhysics() override;
    /// Shows the health tower once, on the first frame the match clock reads 30 s or more.
    void OnFrame() override;

    /// Applies the pending road step of `whoKilledWho`, at most one per call.
    void SetRoads();
    /// Loads the game scene again.
    void LoadScene();

    static void Describe(TypeBuilder<MyGameManager>& t);

private:
    Ref<tester> panel_;
    bool hpTowerShown_ = false;
};

}  // namespace bs
