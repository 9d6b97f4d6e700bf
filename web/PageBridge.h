#pragma once
// What the browser page sees of a running game: the page's script and the browser tests read
// Module.bsFrames and Module.bsGameState. Outside the browser these do nothing.
namespace bs {
class World;

/// Called after every frame of the browser loop: publishes the frame count and, when it
/// changes, the round's game state by name.
void PublishFrame(World& world, long frames);

}  // namespace bs
