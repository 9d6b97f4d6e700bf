#pragma once
#include <string>

#include "app/CommandLine.h"
#include "app/Recording.h"
#include "platform/engine/World.h"

namespace bs {

/// Runs without a window at the fixed frame time for --seconds (default 10) or --frames, with
/// the scripted input, the pilot (--autoplay) and a recording (--record) as asked. 0; 1 (with
/// one line) when the scene cannot load, the trace or recording cannot be written or a settings
/// save failed.
int RunHeadless(const CommandLine& cl);

/// Plays one headless round with the pilot to its outcome (or --seconds, default 900 s of match
/// time) and prints it, e.g. "Demo match: VICTORY! after 96.4 s (level 1)".
int RunDemo(const CommandLine& cl);

/// What a replay plays: the recording, and the run it was made in (the recorded seed, scene,
/// level and window size) on a scratch data folder of its own, removed with the session.
class ReplaySession {
public:
    ReplaySession() = default;
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;
    /// Reads --replay FILE; false with one line on stderr when it cannot be read.
    bool Open(const CommandLine& cl);
    const CommandLine& run() const { return run_; }
    const Recording& recording() const { return recording_; }
    /// The settings the recorded session started from, and its level, in the world's store.
    void RestoreSettings(World& world) const;
    /// The recorded input (and the pilot, when it played) as the world's input.
    void AddInput(World& world) const;

private:
    Recording recording_;
    CommandLine run_;
    std::string scratch_;
};

/// Plays a --record file back headless at its recorded frame times, on a scratch data folder
/// holding the recorded level, writing --trace as the recorded run did. 1 with one line when the
/// file cannot be read.
int RunReplay(const CommandLine& cl);

}  // namespace bs
