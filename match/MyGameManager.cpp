/*
 * Waits for a touch that begins once the loader has set `ready`, then swaps the start objects for
 * the play objects, starts the match clock and lets the player's motor move. Physics steps take
 * the input; `gameState` carries the result to the frame step, which watches the clock for the
 * health tower. The road steps run apart from both: SetRoads consumes the kill held in
 * `whoKilledWho`, moves the border between yellow and purple, and hands over the losing base once
 * its strip is used up.
 */
#include "match/MyGameManager.h"

#include "agents/AIManager.h"
#include "match/GameNames.h"
#include "match/tester.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/kit/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/TextLabel.h"

namespace bs {

namespace {
// One road step moves a strip by this much of its length, and its centre by half of it.
constexpr float kRoadStep = 2.5f;
constexpr float kRoadShift = 1.25f;
// The match-clock reading from which the health tower shows.
constexpr float kHPTowerFrom = 30.0f;
constexpr int kLivePriority = 20;


void GrowRoad(SceneObject& road, float scaleDelta, float zDelta) {
    Vec3 s = road.localScale();
    s.x += scaleDelta;
    road.SetLocalScale(s);
    Vec3 p = road.position();
    p.z += zDelta;
    road.SetPosition(p);
}
}  // namespace

// The loader assigns `startAnim` only after the level copy exists, so creation would be too early
// to use it.
void MyGameManager::OnFirstFrame() {
    if (!startAnim) return;
    startAnim->SetBool(anim::kStart, true);
}

void MyGameManager::OnPhysics() {
    const Input& input = world().input;
    // A tap that began and ended between two physics steps is latched by the input source; the
    // frame loop also patches it into this step's first touch, so either reading counts it.
    const bool latched = input.firstTouchBeganSinceStep;
    // A latched tap passes even with no finger down, since it may have ended before this step.
    if (input.touchCount < 1 && !latched) return;
    touch = input.GetTouch(0);
    // The touch may have moved on or ended by now, so its phase is set back to Began to pass the
    // test below.
    if (latched) touch.phase = TouchPhase::Began;
    // A touch already moving or held when the level became ready does not start the round.
    if (touch.phase != TouchPhase::Began || !ready || gameStarted != 0) return;

    // Hiding comes before showing, so an object in both lists ends up active.
    for (auto& o : toCloseObjects)
        if (o) o->SetActive(false);
    for (auto& o : closedObjects)
        if (o) o->SetActive(true);

    // This is the component whose `time` OnFrame compares with 30 s.
    tester* panel = world().FindFirst<tester>();
    if (!panel) return;
    panel->startTimer = true;

    if (!mainVirtualCam) return;
    mainVirtualCam->SetPriority(kLivePriority);

    // Opens the gate in OnFrame, which does nothing in any other state.
    gameState = GameState::Start;
    if (!blueAIManager || !blueAIManager->stickMotor) return;
    blueAIManager->stickMotor->canMove = true;
    // Set last: if a missing panel, camera rig or motor ends the start early, this stays 0 and the
    // next touch that begins runs the steps again from the top.
    gameStarted = 1;
}

void MyGameManager::OnFrame() {
    if (gameState != GameState::Start) return;
    // The panel is looked up once per round, not every frame.
    if (!panel_) panel_ = world().FindFirst<tester>();
    // An empty result is not remembered, so the search is repeated on the next frame.
    if (!panel_) return;
    // Once, on the first frame at or past 30 s: a fixed window would be jumped by long frames.
    if (hpTowerShown_ || panel_->time < kHPTowerFrom) return;
    // With frames at 29.9 s and 30.4 s, the second one gets here; the flag then turns back all
    // later frames.
    hpTowerShown_ = true;
    if (!crossImage) return;
    crossImage->SetActive(true);
    HPTowerIsActive = true;
    if (!HPTower) return;
    HPTower->SetActive(true);
}

// Both strips move by the same z shift, so they keep meeting at one border. If purple's strip
// spans 0 to 10 and yellow's 10 to 20, a yellow kill makes them 0 to 7.5 and 7.5 to 20. A purple
// kill mirrors this with positive shifts.
void MyGameManager::SetRoads() {
    if (whoKilledWho == WhoKilledWho::YellowKilledPurple) {
        if (yellowCapturedPurple) return;
        // Both strips are needed before either moves; otherwise the border would open or overlap.
        // The pending step is kept.
        if (!purpleToYellowRoad || !yellowToPurpleRoad) return;
        GrowRoad(*purpleToYellowRoad, -kRoadStep, -kRoadShift);
        GrowRoad(*yellowToPurpleRoad, kRoadStep, -kRoadShift);
        // The test takes in values below zero because a length need not be a multiple of 2.5: 10
        // reaches 0 on the fourth step, while 4 goes to 1.5 and then -1. Either way the strip is
        // hidden at once.
        if (purpleToYellowRoad->localScale().x <= 0) {
            purpleToYellowRoad->SetActive(false);
            if (purpleBase)
                if (auto* r = purpleBase->Get<MeshRenderer>()) r->material = yellowBaseMat;
            // The capture flag set next stops further yellow steps, so this bonus is given once.
            if (yellowAIManager) yellowAIManager->numOfSpawnPoints += 1;
            yellowCapturedPurple = true;
        }
    } else if (whoKilledWho == WhoKilledWho::PurpleKilledYellow) {
        if (purpleCapturedYellowBase) return;
        if (!purpleToYellowRoad || !yellowToPurpleRoad) return;
        // Here yellow's strip shrinks towards its high z end while purple's grows after it.
        GrowRoad(*yellowToPurpleRoad, -kRoadStep, kRoadShift);
        GrowRoad(*purpleToYellowRoad, kRoadStep, kRoadShift);
        if (yellowToPurpleRoad->localScale().x <= 0) {
            yellowToPurpleRoad->SetActive(false);
            if (yellowBase)
                if (auto* r = yellowBase->Get<MeshRenderer>()) r->material = purpleBaseMat;
            // Granted once, as for yellow, because the flag below bars further purple steps.
            if (purpleAIManager) purpleAIManager->numOfSpawnPoints += 1;
            purpleCapturedYellowBase = true;
        }
    } else {
        // No step was applied, so the value is left as it is.
        return;
    }
    // Reached only after a step has been applied. Clearing the value makes one kill count once: a
    // second call before the next kill changes nothing.
    whoKilledWho = WhoKilledWho::None;
}

void MyGameManager::LoadScene() { world().LoadScene(std::string(names::kGameScene)); }

// The names match the members letter for letter, mixed endings such as `greenCornerManGo` and
// `playerCornerManGO` included. `touch`, `panel_` and `hpTowerShown_` are left out; they start at
// their defaults and are filled in during play.
void MyGameManager::Describe(TypeBuilder<MyGameManager>& t) {
    using M = MyGameManager;
    t.Field("purpleAIManager", &M::purpleAIManager)
        .Field("yellowAIManager", &M::yellowAIManager)
        .Field("greenAIManager", &M::greenAIManager)
        .Field("blueAIManager", &M::blueAIManager)
        .Field("purpleBaseMat", &M::purpleBaseMat)
        .Field("yellowBaseMat", &M::yellowBaseMat)
        .Field("playerCornerMen", &M::playerCornerMen)
        .Field("greenCornerMen", &M::greenCornerMen)
        .Field("purpleCornerMen", &M::purpleCornerMen)
        .Field("yellowCornerMen", &M::yellowCornerMen)
        .Field("yellowBase", &M::yellowBase)
        .Field("purpleBase", &M::purpleBase)
        .Field("greenBase", &M::greenBase)
        .Field("playerBase", &M::playerBase)
        .Field("playerToPurpleRoad", &M::playerToPurpleRoad)
        .Field("playerToGreenRoad", &M::playerToGreenRoad)
        .Field("purpleToPlayerRoad", &M::purpleToPlayerRoad)
        .Field("purpleToYellowRoad", &M::purpleToYellowRoad)
        .Field("yellowToPurpleRoad", &M::yellowToPurpleRoad)
        .Field("yellowToGreenRoad", &M::yellowToGreenRoad)
        .Field("greenToYellowRoad", &M::greenToYellowRoad)
        .Field("greenToPlayerRoad", &M::greenToPlayerRoad)
        .Field("playerToPurpleFP", &M::playerToPurpleFP)
        .Field("playerToGreenFP", &M::playerToGreenFP)
        .Field("purpleToPlayerFP", &M::purpleToPlayerFP)
        .Field("purpleToYellowFP", &M::purpleToYellowFP)
        .Field("yellowToPurpleFP", &M::yellowToPurpleFP)
        .Field("yellowToGreenFP", &M::yellowToGreenFP)
        .Field("greenToYellowFP", &M::greenToYellowFP)
        .Field("greenToPlayerFP", &M::greenToPlayerFP)
        .Field("playerCornerManGO", &M::playerCornerManGO)
        .Field("greenCornerManGo", &M::greenCornerManGo)
        .Field("yellowCornerManGO", &M::yellowCornerManGO)
        .Field("purpleCornerManGO", &M::purpleCornerManGO)
        .Field("playerToPurpleRoadFlt", &M::playerToPurpleRoadFlt)
        .Field("playerToGreenRoadFlt", &M::playerToGreenRoadFlt)
        .Field("purpleToPlayerRoadFlt", &M::purpleToPlayerRoadFlt)
        .Field("purpleToYellowRoadFlt", &M::purpleToYellowRoadFlt)
        .Field("yellowToPurpleRoadFlt", &M::yellowToPurpleRoadFlt)
        .Field("yellowToGreenRoadFlt", &M::yellowToGreenRoadFlt)
        .Field("greenToYellowRoadFlt", &M::greenToYellowRoadFlt)
        .Field("greenToPlayerRoadFlt", &M::greenToPlayerRoadFlt)
        .Field("playerCornermenNumber", &M::playerCornermenNumber)
        .Field("purpleCornermenNumber", &M::purpleCornermenNumber)
        .Field("yellowCornermenNumber", &M::yellowCornermenNumber)
        .Field("greenCornermenNumber", &M::greenCornermenNumber)
        .Field("setRoads", &M::setRoads)
        .Field("attack", &M::attack)
        .Field("gameStarted", &M::gameStarted)
        .Field("gameState", &M::gameState)
        .Field("mainVirtualCam", &M::mainVirtualCam)
        .Field("playerFillImage", &M::playerFillImage)
        .Field("greenFillImage", &M::greenFillImage)
        .Field("greenDiamondWhite", &M::greenDiamondWhite)
        .Field("playerDiamondWhite", &M::playerDiamondWhite)
        .Field("whoKilledWho", &M::whoKilledWho)
        .Field("purpleCapturedYellowBase", &M::purpleCapturedYellowBase)
        .Field("purpleCapturedBlueBase", &M::purpleCapturedBlueBase)
        .Field("purpleCapturedGreenBase", &M::purpleCapturedGreenBase)
        .Field("yellowCapturedPurple", &M::yellowCapturedPurple)
        .Field("yellowCapturedGreen", &M::yellowCapturedGreen)
        .Field("yellowCapturedBlue", &M::yellowCapturedBlue)
        .Field("purpleToYellowTroops", &M::purpleToYellowTroops)
        .Field("yellowToPurpleTroops", &M::yellowToPurpleTroops)
        .Field("closedObjects", &M::closedObjects)
        .Field("toCloseObjects", &M::toCloseObjects)
        .Field("startAnim", &M::startAnim)
        .Field("greenMeleeCreepText", &M::greenMeleeCreepText)
        .Field("greenRangedCreepText", &M::greenRangedCreepText)
        .Field("blueMeleeCreepText", &M::blueMeleeCreepText)
        .Field("blueRangedCreepText", &M::blueRangedCreepText)
        .Field("HPTowerIsActive", &M::HPTowerIsActive)
        .Field("HPTower", &M::HPTower)
        .Field("crossImage", &M::crossImage)
        .Field("ChoppedHPTower", &M::ChoppedHPTower)
        .Field("ready", &M::ready)
        .Field("AICamera", &M::AICamera)
        .Field("PlayerCamera", &M::PlayerCamera)
        .Field("enemies", &M::enemies);
    // A level's control or animation event can apply the road step by name.
    t.Entry("SetRoads", &M::SetRoads).Entry("LoadScene", &M::LoadScene);
}

BS_REGISTER_COMPONENT(MyGameManager)

}  // namespace bs
