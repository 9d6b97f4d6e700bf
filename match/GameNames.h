#pragma once
// The fixed texts of the game. Many are keys into data made by the level designer (tags on
// templates, parameters of animation controllers, template names), so they bind exactly, case
// included: compare and assign only through these names.
#include <string>
#include <string_view>

#include "platform/engine/SceneObject.h"

namespace bs {

/// Tags that the game assigns, compares and searches.
namespace tags {
/// Soldiers of the player's team.
inline constexpr std::string_view kBlue = "blue";
/// Soldiers of the green team.
inline constexpr std::string_view kGreen = "green";
/// The player's base core.
inline constexpr std::string_view kBlueDiamond = "blueDiamond";
/// The green base core.
inline constexpr std::string_view kGreenDiamond = "greenDiamond";
/// Brick towers that the player's worker may chop.
inline constexpr std::string_view kMyTower = "myTower";
/// An object without a tag (a felled tower, a chopped health tower).
inline constexpr std::string_view kUntagged = bs::kUntagged;
/// Fall zones around the play area.
inline constexpr std::string_view kZemin = "zemin";
/// Obstacles the player's worker stumbles over.
inline constexpr std::string_view kEngel = "engel";
/// The melee spawn-point trigger of a base.
inline constexpr std::string_view kMelee = "melee";
/// The ranged spawn-point trigger of a base.
inline constexpr std::string_view kRanged = "ranged";
}  // namespace tags

/// Parameters of the animation controllers.
namespace anim {
// Workers.
inline constexpr std::string_view kIdle = "idle";
inline constexpr std::string_view kWalk = "walk";
inline constexpr std::string_view kChop = "chop";
inline constexpr std::string_view kFall = "fall";
/// Trigger: victory pose (workers and soldiers).
inline constexpr std::string_view kVictory = "v";
/// Trigger: defeat pose (workers and soldiers).
inline constexpr std::string_view kDefeat = "d";
/// Brick-icon triggers are this prefix and the icon's decimal index: "b0", "b1", ... "b10".
inline constexpr std::string_view kBrickIconPrefix = "b";
// Soldiers.
inline constexpr std::string_view kRun = "r";
inline constexpr std::string_view kAttack = "a";
inline constexpr std::string_view kInRange = "i";
// Other animated objects.
/// Bool of the level-start animation.
inline constexpr std::string_view kStart = "start";
/// Trigger of a soldier count label when its number changes.
inline constexpr std::string_view kScale = "scale";
/// Trigger of a base-core image when a weapon damages the core.
inline constexpr std::string_view kColor = "color";

/// The trigger of brick icon `index`: "b" and the index in decimal without leading zeros.
inline std::string BrickIconTrigger(int index) {
    return std::string(kBrickIconPrefix) + std::to_string(index);
}
}  // namespace anim

/// Names under which timed sequences are started.
namespace sequences {
inline constexpr std::string_view kPlayerLose = "PlayerLose";
inline constexpr std::string_view kPlayerWin = "PlayerWin";
inline constexpr std::string_view kNex = "Nex";
inline constexpr std::string_view kReGrowTowers = "ReGrowTowers";
inline constexpr std::string_view kFillBase = "FillBase";
inline constexpr std::string_view kDisableTowerBricksIE = "DisableTowerBricksIE";
inline constexpr std::string_view kOpenBricksBehind = "OpenBricksBehind";
/// The fade of a blow's brick icons, started by the SetCanvasGroupAlpha entry point.
inline constexpr std::string_view kSetCanvasGroupAlpha = "SetCanvasGroupAlpha";
inline constexpr std::string_view kCanShoot = "CanShoot";
inline constexpr std::string_view kRangedDelay = "RangedDelay";
}  // namespace sequences

/// Fixed names of scenes, settings keys, objects and input axes.
namespace names {
/// The one game scene, loaded again at the end of every round.
inline constexpr std::string_view kGameScene = "1";
/// Settings key of the level number (default 1).
inline constexpr std::string_view kLevelKey = "level";
inline constexpr int kDefaultLevel = 1;
/// Settings key set to 1 once the player has first turned stacks into a soldier: from then on the
/// first-round hints stay hidden.
inline constexpr std::string_view kHintsDoneKey = "hints.done";
/// The object the orbit camera makes when it has no target.
inline constexpr std::string_view kCamTarget = "Cam Target";
/// Start of the names of hexagon grid cells: "Hexagon" + column + "|" + row.
inline constexpr std::string_view kHexagon = "Hexagon";
inline constexpr std::string_view kMouseX = "Mouse X";
inline constexpr std::string_view kMouseY = "Mouse Y";
inline constexpr std::string_view kMouseScrollWheel = "Mouse ScrollWheel";

/// The template of a level: its number in decimal ("1", "2").
inline std::string LevelTemplate(int level) { return std::to_string(level); }
}  // namespace names

}  // namespace bs
