/*
 * Works out why a round ended from the manager's state and the player's core, storing nothing, and
 * turns the answer into a word.
 */
#include "match/RoundEnd.h"

#include "agents/AIManager.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"

namespace bs {

EndCause CauseOfEnd(const MyGameManager& m) {
    if (m.gameState == GameState::Win) return EndCause::Core;
    if (m.gameState != GameState::Lose) return EndCause::None;
    const AIManager* player = m.blueAIManager.Get();
    const Nexus* core = player ? player->myNexus.Get() : nullptr;
    // On a loss, 12 life left gives Water and 0 gives Core; a missing worker or core also gives
    // Core.
    return core && core->life > 0 ? EndCause::Water : EndCause::Core;
}

const char* EndCauseName(EndCause cause) {
    switch (cause) {
        case EndCause::Core: return "core";
        case EndCause::Water: return "water";
        case EndCause::None: break;
    }
    return "";
}

}  // namespace bs
