#pragma once
// Why a round ended, read from the round as it stands: the end screen and the trace say it in
// words, the game's rules never ask.
#include "match/Enums.h"

namespace bs {

class MyGameManager;

enum class EndCause {
    None,   // the round is still on (or never began)
    Core,   // a core was spent: green's on a win, the player's on a loss
    Water,  // the player's worker fell off the meadow
};

/// The cause of the end of `m`'s round. A loss with the player's core still standing can only
/// be the fall: nothing else ends a round.
EndCause CauseOfEnd(const MyGameManager& m);

/// "core", "water", or "" for None.
const char* EndCauseName(EndCause cause);

}  // namespace bs
