#pragma once
// What every kind of run (headless, windowed, screenshot) does before its first frame.
#include <memory>

#include "app/CommandLine.h"
#include "app/Trace.h"
#include "platform/engine/World.h"

namespace bs {

/// The world's settings from the command line.
WorldConfig MakeWorldConfig(const CommandLine& cl, bool headless);

/// Puts --level N where a saved game would have it, before scene "1" reads it.
void StoreLevel(World& world, const CommandLine& cl);

/// Opens the --trace observer when one is asked for (`out` stays empty otherwise). False, with
/// one line on stderr, when the trace cannot be written.
bool OpenTrace(World& world, const CommandLine& cl, std::unique_ptr<TraceObserver>& out);

/// Adds what the command line puts beside the player's own input, after every other input
/// source: the pilot (--autoplay), then the recorder (--record), so that it keeps the input the
/// game reads. False, with one line on stderr, when the recording cannot be written.
bool AddSessionInput(World& world, const CommandLine& cl);

}  // namespace bs
