#pragma once
#include "app/CommandLine.h"

namespace bs {

/// Plays in a window at the display's rate with real frame times until the player quits (or
/// --seconds / --frames run out). 1 with one line on stderr when no window can be opened.
int RunWindowed(const CommandLine& cl);

/// Renders the frame at --at S (fixed frame time, offscreen, no display needed) at --size and
/// writes it to --screenshot FILE as a PNG, writing --trace of the frames up to it. 1 with one
/// line on stderr when there is no usable GL or the trace cannot be written.
int RunScreenshot(const CommandLine& cl);

}  // namespace bs
