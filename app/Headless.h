#pragma once
#include "app/CommandLine.h"

namespace bs {

/// Runs without a window at the fixed frame time. A demo plays one round: it taps to start and
/// runs until the round is decided (or five minutes of game time), then prints the outcome.
/// 0; 1 (with one line) when the scene cannot load, the trace cannot be written or a settings
/// save failed.
int RunHeadless(const CommandLine& cl);

}  // namespace bs
