#pragma once
// What the browser page sees of a running game: the page's script and the browser tests read
// Module.bsFrames, Module.bsFirstFrameMs, Module.bsGameState, Module.bsWorker, Module.bsQuality and
// Module.bsInsets; the page sends the screen's safe-area insets. Outside the browser these do nothing.
namespace bs {
class World;

/// Called after every frame of the browser loop: publishes the frame count, the round's game
/// state by name when it changes, and where the player's worker stands on the ground
/// ([x, z] in metres; null in a scene without one); what the renderer draws with and the insets
/// the UI lays out in, when they change.
void PublishFrame(World& world, long frames);
/// Called before every frame of the browser loop: hands the world the screen's safe-area insets
/// the page last sent (bs_set_safe_area).
void ApplyPageState(World& world);

}  // namespace bs
