#pragma once
// What every kind of run (headless, windowed, screenshot) does before its first frame, and how
// it ends.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/Trace.h"
#include "match/Enums.h"
#include "platform/engine/World.h"

namespace bs {

/// Where the data files are, the first that applies: `--assets DIR`; `$BRICKSIEGE_ASSETS`;
/// `share/bricksiege` beside the folder of the binary (an installed game); the source tree's
/// `assets/`. `exe` is the binary's own path (empty when unknown).
std::filesystem::path FindAssets(const std::string& flag, const char* env, const std::filesystem::path& exe,
                                 const std::filesystem::path& sourceTree);
/// The same for this process.
std::filesystem::path FindAssets(const CommandLine& cl);

/// The world's settings from the command line.
WorldConfig MakeWorldConfig(const CommandLine& cl, bool headless);

/// Puts a chosen level (--level N) where a saved game would have it, before scene "1" reads it;
/// nothing when none was chosen.
void StoreLevel(World& world, std::optional<int> level);

/// Opens the --trace observer when one is asked for (`out` stays empty otherwise). False, with
/// one line on stderr, when the trace cannot be written.
bool OpenTrace(World& world, const CommandLine& cl, std::unique_ptr<TraceObserver>& out);
/// False, with one line on stderr, once a trace line could not be written (a full disk).
bool TraceWritten(const CommandLine& cl, const TraceObserver* trace);

/// Puts /dev/null (read-only) on each standard descriptor that whoever started us closed. A
/// closed one would be handed to the next file opened (a settings temp file, a data file) and
/// the trace or the table written into it; held so, writes to it fail as they would have, and
/// the run says so. Call first thing.
void HoldStandardDescriptors();

/// The game state's name as the game data spells it ("?" for a value without one).
const char* GameStateName(GameState state);

/// Quits the world (its quit steps save the game) and gives the run's exit code: `rc`, or 1
/// when a settings save failed or a step ran out of memory during the run (its log line has
/// said why), or when the recording could not be written (said here, in one line).
int EndRun(World& world, int rc);
/// False once the run's recording (--record) has failed to write: the run can stop there.
bool RecordingWritten(const World& world);

/// Adds what the command line puts beside the player's own input, after every other input
/// source: the pilot (--autoplay), then the recorder (--record), so that it keeps the input the
/// game reads. False, with one line on stderr, when the recording cannot be written.
bool AddSessionInput(World& world, const CommandLine& cl);

}  // namespace bs
