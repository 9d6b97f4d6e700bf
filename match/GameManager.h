#pragma once
// The level loader: one per game scene. It holds what every level shares (the main camera, the
// start and play camera rigs, the soldier count labels, the life bars and base-core images of
// the two fighting bases, the end text, the objects to hide or show when play starts), copies
// the level template named by the saved level number into the scene, wires the level's match
// manager to the shared objects and marks it ready. At the end of a round it plays the win or
// loss sequence and loads the game scene again. At quit it saves the level number.
#include <vector>

#include "platform/engine/Component.h"

namespace bs {

class Animator;
class Camera;
class FillImage;
class MyGameManager;
class TextLabel;
class VirtualCamera;

class GameManager : public Component {
public:
    /// The copy of the level template (creation).
    Ref<> level;
    /// The level number (creation; the player's worker writes the next one on a win).
    int currentLevel = 0;
    /// The level-start animation, handed to the match manager.
    Ref<Animator> startAnim;
    /// Shown when play starts; appended behind the match manager's own list.
    std::vector<Ref<>> closedObjects;
    /// Hidden when play starts; appended behind the match manager's own list.
    std::vector<Ref<>> toCloseObjects;
    /// The play camera rig: follows and looks at the player's worker.
    Ref<VirtualCamera> mainVirtualCam;
    /// The start camera rig; its object is switched off when a round ends.
    Ref<VirtualCamera> startCam;
    /// The main camera; its object becomes the camera reference of the player's motor.
    Ref<Camera> mainCamera;
    /// The level's end cameras for a win and a loss (creation).
    Ref<Camera> playerCam;
    Ref<Camera> AICam;
    Ref<TextLabel> greenMeleeCreepText, greenRangedCreepText, blueMeleeCreepText, blueRangedCreepText;
    /// The end-of-round text, hidden until a round ends.
    Ref<TextLabel> endText;
    Ref<FillImage> playerFillImage, greenFillImage;
    /// Base-core images; their controllers take the trigger "color".
    Ref<Animator> greenDiamondWhite, playerDiamondWhite;
    /// Not used by the loader; the match manager has its own.
    Ref<> HPTower;
    /// The marker shown with the health tower, handed to the match manager.
    Ref<> crossImage;
    /// Set when an end sequence first runs; nothing reads it.
    bool rotate = false;
    /// 0 until the first run of an end sequence has switched the cameras, then 1.
    int end = 0;
    /// The round is lost (written by the player's worker); starts the loss sequence.
    bool lose = false;
    /// The round is won (written by the player's worker); starts the win sequence.
    bool win = false;

    /// Reads the level number, copies its template and wires the level's match manager.
    /// A saved number without a template falls back to level 1, which is what the quit step
    /// then saves.
    void OnCreate() override;
    /// While lose is set starts a run of "PlayerLose", else while win is set one of "PlayerWin",
    /// whenever no run of either is going.
    void OnFrame() override;
    /// Saves the level number.
    void OnQuit() override;

    /// Loads the game scene again.
    void LoadScene();

    /// What the player's worker does once when the round is won: the next level number (1 → 2,
    /// anything else → 1) is stored and written to disk at once, then `win` is set.
    void RecordWin();

    /// The match manager named by the level copy's Level marker, or nullptr.
    MyGameManager* LevelManager() const;

    static void Describe(TypeBuilder<GameManager>& t);

private:
    // One run of an end sequence: the first run switches the cameras and shows the text; then,
    // every frame for 3 s of game time, it re-aims the end camera at the worker and pushes it
    // sideways, and reloads the scene.
    Sequence PlayerLose();
    Sequence PlayerWin();
    Sequence EndRun(bool lost);
    // End runs going now (0 or 1).
    int endRuns_ = 0;
};

}  // namespace bs
