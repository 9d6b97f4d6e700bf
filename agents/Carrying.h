#pragma once
// What both worker loops (the computer's and the legacy one) share: how much a worker carries,
// the pace of the bricks flying onto its back and off it, and how a tower is found on an object.
#include "match/Tower.h"
#include "platform/engine/SceneObject.h"

namespace bs {

/// The most stacks a worker carries.
inline constexpr int kMostStacks = 27;
/// Stacks poured into a base that make one soldier.
inline constexpr int kStacksPerSoldier = 3;
/// Seconds between two bricks of a blow flying onto the back.
inline constexpr float kBrickStep = 0.025f;
/// Seconds between two stacks' bricks poured off the back.
inline constexpr float kStackBrickStep = 0.1f;

/// The tower on an object, or null for a missing object or one that is no tower.
inline Tower* TowerOf(const Ref<>& o) { return o ? o->Get<Tower>() : nullptr; }

}  // namespace bs
