#pragma once
// One headless round from the first tap to its outcome, played by the pilot, and what it did:
// the record the simulator writes per round and the demo prints.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pilot/Pilot.h"
#include "platform/engine/World.h"

namespace bs {

enum class RoundOutcome { Win, Lose, Stalemate, Error };

const char* RoundOutcomeName(RoundOutcome outcome);

struct RoundSetup {
    /// The world: seed, data and assets folders, an input script if any. Always headless.
    WorldConfig config;
    /// Stored as the saved level before the scene loads; none: the saved level stands.
    std::optional<int> level;
    PilotMode pilot = PilotMode::Autoplay;
    /// Seconds of match time after which a round still running is a stalemate.
    double maxSeconds = 900;
    float frameTime = 1.0f / 60.0f;
    std::string scene = "1";
    /// A --trace file for the round ("-": standard output); empty: none.
    std::string trace;
    /// Switch off every step that only serves the eye (UI layout, world panels, trails,
    /// feedback, camera blending): the logic-only limit of a headless round.
    bool logicOnly = false;
};

/// Soldiers of one team: index 0 melee, 1 ranged.
struct SoldierTally {
    std::array<int, 2> spawned{};
    std::array<int, 2> lost{};
};

/// Cores and live soldiers at one moment of match time.
struct RoundSample {
    double t = 0;
    float blueCore = 0, greenCore = 0;
    int blueSoldiers = 0, greenSoldiers = 0;
};

struct RoundResult {
    uint32_t seed = 0;
    int level = 0;
    PilotMode pilot = PilotMode::Autoplay;
    RoundOutcome outcome = RoundOutcome::Stalemate;
    /// Match time from the start of the round to its outcome (or to the limit).
    double matchSeconds = 0;
    /// Frames from the world's first to the outcome.
    long frames = 0;
    SoldierTally blue, green;
    float blueCore = 0, greenCore = 0;
    /// Team that chopped the health tower: "blue", "green", "yellow", "purple" or "none".
    std::string healthTower = "none";
    /// Match time of the first frame in which each core lost life; negative: never.
    double blueFirstHit = -1, greenFirstHit = -1;
    /// Every kSampleEvery seconds of match time from the start, and the last moment.
    std::vector<RoundSample> samples;
    double wallMilliseconds = 0;
    /// One line when the round could not be played.
    std::string error;
};

/// Seconds of match time between two samples of a round.
inline constexpr float kSampleEvery = 5.0f;

/// Plays one round headless; never throws.
RoundResult PlayRound(const RoundSetup& setup);

}  // namespace bs
