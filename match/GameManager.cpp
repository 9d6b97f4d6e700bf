#include "match/GameManager.h"

#include <string>

#include "agents/AIManager.h"
#include "match/GameNames.h"
#include "match/Level.h"
#include "match/MyGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/kit/TwinStickMotor.h"
#include "platform/kit/VirtualCamera.h"
#include "platform/render/Camera.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/TextLabel.h"
#include "presentation/FollowTarget.h"

namespace bs {

namespace {
// The end camera drifts sideways by this many physics steps' worth of units per frame.
constexpr float kEndCameraPush = 20;
constexpr float kReloadDelay = 3;
constexpr std::string_view kLoseText = "FAILED!";
constexpr std::string_view kWinText = "VICTORY!";

void Deactivate(const Ref<SceneObject>& o) {
    if (o) o->SetActive(false);
}
}  // namespace

MyGameManager* GameManager::LevelManager() const {
    if (!level) return nullptr;
    Level* marker = level->Get<Level>();
    return marker ? marker->manager.Get() : nullptr;
}

void GameManager::OnCreate() {
    World& w = world();
    currentLevel = w.settings.GetInt(names::kLevelKey, names::kDefaultLevel);
    // Only 1 and 2 are ever stored by the game; a hand-edited or stale number without a template
    // would leave the round without a level, so play level 1 and leave the saved value alone.
    if (!w.assets.TemplateExists(names::LevelTemplate(currentLevel))) {
        log::Warn("saved level " + std::to_string(currentLevel) + " has no level template; playing level " +
                  std::to_string(names::kDefaultLevel));
        currentLevel = names::kDefaultLevel;
    }

    level = w.Instantiate(names::LevelTemplate(currentLevel));
    if (!level && currentLevel != names::kDefaultLevel) {
        // Its file's problems are logged above; a round on the first level beats none at all.
        log::Error("level " + std::to_string(currentLevel) + " cannot be built; playing level " +
                   std::to_string(names::kDefaultLevel));
        currentLevel = names::kDefaultLevel;
        level = w.Instantiate(names::LevelTemplate(currentLevel));
    }
    MyGameManager* m = LevelManager();
    if (!m) return;

    m->startAnim = startAnim;
    m->mainVirtualCam = mainVirtualCam;
    if (!m->blueAIManager || !m->blueAIManager->stickMotor || !mainCamera) return;
    m->blueAIManager->stickMotor->camera = mainCamera.Object();
    m->greenMeleeCreepText = greenMeleeCreepText;
    m->greenRangedCreepText = greenRangedCreepText;
    m->blueMeleeCreepText = blueMeleeCreepText;
    m->blueRangedCreepText = blueRangedCreepText;
    if (!mainVirtualCam) return;
    mainVirtualCam->follow = m->blueAIManager.Object();
    mainVirtualCam->lookAt = m->blueAIManager.Object();
    m->playerFillImage = playerFillImage;
    m->greenFillImage = greenFillImage;
    m->greenDiamondWhite = greenDiamondWhite;
    m->playerDiamondWhite = playerDiamondWhite;
    m->crossImage = crossImage;

    AICam = m->AICamera;
    playerCam = m->PlayerCamera;

    m->closedObjects.insert(m->closedObjects.end(), closedObjects.begin(), closedObjects.end());
    m->toCloseObjects.insert(m->toCloseObjects.end(), toCloseObjects.begin(), toCloseObjects.end());
    m->ready = true;
}

void GameManager::OnFrame() {
    // One end run at a time: a run that never finishes (time scale 0) must not be joined by
    // another every frame.
    if (endRuns_ > 0) return;
    if (lose)
        StartSequence(sequences::kPlayerLose);
    else if (win)
        StartSequence(sequences::kPlayerWin);
}

void GameManager::OnQuit() {
    world().settings.SetInt(names::kLevelKey, currentLevel);
    world().settings.Save();
}

void GameManager::RecordWin() {
    currentLevel = currentLevel <= 1 ? currentLevel + 1 : 1;
    world().settings.SetInt(names::kLevelKey, currentLevel);
    world().settings.Save();
    win = true;
}

void GameManager::LoadScene() { world().LoadScene(std::string(names::kGameScene)); }

Sequence GameManager::PlayerLose() { return EndRun(true); }

Sequence GameManager::PlayerWin() { return EndRun(false); }

Sequence GameManager::EndRun(bool lost) {
    // Counts this run while its frame lives, however it ends (returns, or goes with the scene).
    struct Running {
        int& runs;
        explicit Running(int& r) : runs(r) { ++runs; }
        ~Running() { --runs; }
    } running(endRuns_);
    Ref<Camera> cam = lost ? AICam : playerCam;
    if (end == 0) {
        rotate = true;
        Deactivate(mainVirtualCam.Object());
        Deactivate(startCam.Object());
        Deactivate(mainCamera.Object());
        if (!cam) co_return;
        FollowTarget* follower = cam->GetComponent<FollowTarget>();
        if (!follower) co_return;
        follower->follow = false;
        cam->SetEnabled(true);
        if (!endText) co_return;
        endText->gameObject().SetActive(true);
        endText->text = lost ? kLoseText : kWinText;
        end = 1;
    }

    // Every frame until the reload, the end camera is re-aimed at the worker and pushed sideways
    // (a push per frame, not per second): it circles the worker while its distance grows.
    const double reloadAt = time().time + kReloadDelay;
    for (;;) {
        // Taken afresh from the level copy every time.
        MyGameManager* m = LevelManager();
        if (!m || !cam) co_return;
        const Ref<AIManager>& worker = lost ? m->greenAIManager : m->blueAIManager;
        if (!worker) co_return;
        SceneObject& camObject = cam->gameObject();
        camObject.LookAt(worker->gameObject().position());
        camObject.Translate(Vec3(kEndCameraPush * time().fixedDeltaTime, 0, 0));
        if (time().time >= reloadAt) break;
        co_await NextFrame();
    }
    world().LoadScene(std::string(names::kGameScene));
    co_await NextFrame();
}

void GameManager::Describe(TypeBuilder<GameManager>& t) {
    using G = GameManager;
    t.Field("level", &G::level)
        .Field("currentLevel", &G::currentLevel)
        .Field("startAnim", &G::startAnim)
        .Field("closedObjects", &G::closedObjects)
        .Field("toCloseObjects", &G::toCloseObjects)
        .Field("mainVirtualCam", &G::mainVirtualCam)
        .Field("startCam", &G::startCam)
        .Field("mainCamera", &G::mainCamera)
        .Field("playerCam", &G::playerCam)
        .Field("AICam", &G::AICam)
        .Field("greenMeleeCreepText", &G::greenMeleeCreepText)
        .Field("greenRangedCreepText", &G::greenRangedCreepText)
        .Field("blueMeleeCreepText", &G::blueMeleeCreepText)
        .Field("blueRangedCreepText", &G::blueRangedCreepText)
        .Field("endText", &G::endText)
        .Field("playerFillImage", &G::playerFillImage)
        .Field("greenFillImage", &G::greenFillImage)
        .Field("greenDiamondWhite", &G::greenDiamondWhite)
        .Field("playerDiamondWhite", &G::playerDiamondWhite)
        .Field("HPTower", &G::HPTower)
        .Field("crossImage", &G::crossImage)
        .Field("rotate", &G::rotate)
        .Field("end", &G::end)
        .Field("lose", &G::lose)
        .Field("win", &G::win);
    t.Entry("LoadScene", &G::LoadScene);
    t.Sequence(std::string(sequences::kPlayerLose), &G::PlayerLose)
        .Sequence(std::string(sequences::kPlayerWin), &G::PlayerWin);
}

BS_REGISTER_COMPONENT(GameManager)

}  // namespace bs
