/*
 * Builds the JSON for one shared scene and for two levels, and a test world that writes them to
 * its assets folder as it is constructed. Objects refer to each other by id in the JSON, while
 * tests look them up by name, so renaming one also affects the tests. A test constructs the world,
 * may change stored settings, and calls Load before it uses the lookups. Links between the shared
 * scene and a level are not in the JSON; they have to be made at load time.
 */
#pragma once
// A small game scene and two level templates written into a test's own assets folder: just the
// objects the loader and the match manager touch, so a wiring or flow fault shows at once.
#include <string>

#include "agents/AIManager.h"
#include "match/GameManager.h"
#include "match/MyGameManager.h"
#include "match/tester.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs::test {

// The starting states are chosen so that a change shows. End Text, Cross and Shared Closed begin
// inactive and Shared To Close begins active. The start rig's priority of 15 is above the play
// rig's 10 until a round start raises the play rig to 20.
inline std::string MatchScene() {
    return R"({"objects": [
  {"name": "Main Camera", "id": "mainCam", "components": [{"type": "Camera"}]},
  {"name": "Start Rig", "id": "startRig", "components": [{"type": "VirtualCamera", "priority": 15}]},
  {"name": "Play Rig", "id": "playRig", "components": [{"type": "VirtualCamera", "priority": 10}]},
  {"name": "Panel", "id": "panel", "components": [{"type": "tester"}]},
  {"name": "Green Melee", "id": "gm", "components": [{"type": "TextLabel"}]},
  {"name": "Green Ranged", "id": "gr", "components": [{"type": "TextLabel"}]},
  {"name": "Blue Melee", "id": "bm", "components": [{"type": "TextLabel"}]},
  {"name": "Blue Ranged", "id": "br", "components": [{"type": "TextLabel"}]},
  {"name": "End Text", "id": "endText", "active": false, "components": [{"type": "TextLabel"}]},
  {"name": "Player Bar", "id": "pf", "components": [{"type": "FillImage"}]},
  {"name": "Green Bar", "id": "gf", "components": [{"type": "FillImage"}]},
  {"name": "Green Diamond", "id": "gd", "components": [{"type": "Animator"}]},
  {"name": "Player Diamond", "id": "pd", "components": [{"type": "Animator"}]},
  {"name": "Start Anim", "id": "startAnim", "components": [{"type": "Animator"}]},
  {"name": "Cross", "id": "cross", "active": false},
  {"name": "Shared Closed", "id": "sharedClosed", "active": false},
  {"name": "Shared To Close", "id": "sharedToClose"},
  {"name": "Loader", "id": "loader", "components": [{"type": "GameManager",
     "startAnim": "startAnim", "closedObjects": ["sharedClosed"], "toCloseObjects": ["sharedToClose"],
     "mainVirtualCam": "playRig", "startCam": "startRig", "mainCamera": "mainCam",
     "greenMeleeCreepText": "gm", "greenRangedCreepText": "gr", "blueMeleeCreepText": "bm",
     "blueRangedCreepText": "br", "endText": "endText", "playerFillImage": "pf", "greenFillImage": "gf",
     "greenDiamondWhite": "gd", "playerDiamondWhite": "pd", "crossImage": "cross"}]}
]})";
}

// Workers stand at the same height as the end cameras so that a sideways push of the camera is
// plain to measure.
inline std::string MatchLevel(const std::string& name) {
    // The name is spliced in unescaped, so it must not contain quotes or backslashes. It is the
    // one difference between the two levels, and tests compare it to tell which was loaded. The
    // manager has one closed and one to-close entry of its own, so that merging with the shared
    // lists can be checked.
    return R"({"root": {"name": ")" + name + R"(", "components": [{"type": "Level", "manager": "mgr"}],
  "children": [
    {"name": "Manager", "id": "mgr", "components": [{"type": "MyGameManager",
       "blueAIManager": "blue", "greenAIManager": "green", "AICamera": "aiCam", "PlayerCamera": "plCam",
       "HPTower": "hp", "closedObjects": ["lvClosed"], "toCloseObjects": ["lvToClose"]}]},
    {"name": "Blue", "id": "blue", "position": [0, 0, 0],
     "components": [{"type": "TwinStickMotor"}, {"type": "BladeTrail"}, {"type": "NavMeshAgent"},
                    {"type": "AIManager", "midMan": "Player", "SimpleTrail": "blue"}]},
    {"name": "Green", "id": "green", "position": [10, 0, 0],
     "components": [{"type": "TwinStickMotor"}, {"type": "BladeTrail"}, {"type": "NavMeshAgent"},
                    {"type": "AIManager", "midMan": "Green", "SimpleTrail": "green"}]},
    {"name": "AI Cam", "id": "aiCam", "position": [10, 0, -8],
     "components": [{"type": "Camera", "enabled": false}, {"type": "FollowTarget", "target": "green"}]},
    {"name": "Player Cam", "id": "plCam", "position": [0, 0, -6],
     "components": [{"type": "Camera", "enabled": false}, {"type": "FollowTarget", "target": "blue"}]},
    {"name": "HP Tower", "id": "hp", "active": false},
    {"name": "Level Closed", "id": "lvClosed", "active": false},
    {"name": "Level To Close", "id": "lvToClose"}
  ]}})";
}

/// A headless world on the fixture scene "1" and levels "1" and "2".
class MatchWorld : public TestWorld {
public:
    // The files are written here so that they exist before Load. The level number is the file
    // name: 1 and 2 have a template, and a saved 3 has none, which the loader tests use.
    MatchWorld() : TestWorld(true) {
        assets.Write("scenes/1.json", MatchScene());
        assets.Write("levels/1.json", MatchLevel("Level 1"));
        assets.Write("levels/2.json", MatchLevel("Level 2"));
    }
    // When this succeeds, the level is in place and its manager marked ready without a frame
    // having run.
    bool Load() { return world->LoadSceneNow("1"); }
    // The lookups search again on each call. A scene reload replaces the objects, so a pointer
    // kept from before it must not be used afterwards.
    GameManager* loader() const { return world->FindFirst<GameManager>(); }
    MyGameManager* manager() const { return world->FindFirst<MyGameManager>(); }
    tester* panel() const { return world->FindFirst<tester>(); }
    // Finds inactive objects too; tests rely on this to check things that are still hidden.
    SceneObject* Named(std::string_view name) const { return world->FindByName(name); }
};

}  // namespace bs::test
