#pragma once
// Who plays the blue worker when a computer pilot does (pilot/Pilot.h), and the names the
// command lines and the simulator's files give them.
#include <optional>
#include <string_view>

namespace bs {

enum class PilotMode {
    /// Plays the round as one who knows it well.
    Autoplay,
    /// Plays as a first-time player on a phone: slow to start and to react, a rough aim, short
    /// trips home, and no eye for the health tower unless it is on the way.
    Novice,
    /// Taps to start the round, then leaves the stick alone.
    Idle,
};

/// "autoplay", "novice", "idle".
const char* PilotModeName(PilotMode mode);
/// The mode of one of those names; nothing for any other text.
std::optional<PilotMode> PilotModeFromName(std::string_view name);

}  // namespace bs
