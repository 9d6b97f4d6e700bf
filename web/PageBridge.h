#pragma once
// What the browser page sees of a running game: the page's script and the browser tests read
// Module.bsFrames, Module.bsGameState and Module.bsWorker. Outside the browser these do nothing.
namespace bs {
class World;

/// Called after every frame of the browser loop: publishes the frame count, the round's game
/// state by name when it changes, and where the player's worker stands on the ground
/// ([x, z] in metres; null in a scene without one).
void PublishFrame(World& world, long frames);

}  // namespace bs
