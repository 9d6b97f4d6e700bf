#include "web/PageBridge.h"

#include <emscripten.h>

#include "app/Session.h"
#include "agents/AIManager.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"

namespace bs {
namespace {

// The page's view of the one game a page runs.
struct Published {
    Ref<MyGameManager> manager;
    int managerLoad = -1;  // the scene load the cached manager belongs to
    GameState state = GameState::None;
    bool stateSent = false;
};
Published published;

}  // namespace

void PublishFrame(World& world, long frames) {
    Published& p = published;
    if (p.managerLoad != world.sceneLoads()) {
        p.manager = world.FindFirst<MyGameManager>();
        p.managerLoad = world.sceneLoads();
    }
    const GameState state = p.manager ? p.manager->gameState : GameState::None;
    if (!p.stateSent || state != p.state) {
        p.state = state;
        p.stateSent = true;
        EM_ASM({ Module.bsGameState = UTF8ToString($0); }, GameStateName(state));
    }
    // The player's worker is blue's.
    AIManager* w = p.manager ? p.manager->blueAIManager.Get() : nullptr;
    if (w) {
        const Vec3 at = w->gameObject().position();
        EM_ASM({ Module.bsWorker = Array.of($0, $1); }, at.x, at.z);
    } else {
        EM_ASM({ Module.bsWorker = null; });
    }
    EM_ASM({ Module.bsFrames = $0; }, frames);
}

}  // namespace bs
