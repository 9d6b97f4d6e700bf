#include "web/PageBridge.h"

#include <emscripten.h>

#include "app/Session.h"
#include "agents/AIManager.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"
#include "platform/render/Renderer.h"

namespace bs {
namespace {

// The page's view of the one game a page runs.
struct Published {
    Ref<MyGameManager> manager;
    int managerLoad = -1;  // the scene load the cached manager belongs to
    GameState state = GameState::None;
    bool stateSent = false;
    QualityParams params{0, 0, 0};
    ScreenInsets insets{-1, -1, -1, -1};
};
Published published;
// The insets the page last sent, in canvas pixels.
ScreenInsets pageInsets;

}  // namespace

void ApplyPageState(World& world) { world.input.safeInsets = pageInsets; }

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
    // What the renderer draws with: the picked level and the governor's steps below it.
    if (const Renderer* r = world.System<Renderer>(); r && !(r->params() == p.params)) {
        p.params = r->params();
        // (The object in brackets: the macro would split its fields at the commas.)
        EM_ASM({ Module.bsQuality = ({level : UTF8ToString($0), renderScale : $1, shadowSize : $2, samples : $3}); },
               QualityName(r->quality()), p.params.renderScale, p.params.shadowSize, p.params.samples);
    }
    // The insets the game lays its UI out in.
    if (!(world.input.safeInsets == p.insets)) {
        p.insets = world.input.safeInsets;
        EM_ASM({ Module.bsInsets = Array.of($0, $1, $2, $3); }, p.insets.left, p.insets.top, p.insets.right, p.insets.bottom);
    }
    // When the first frame was drawn, milliseconds from the start of the page's load.
    if (frames == 1) EM_ASM({ Module.bsFirstFrameMs = performance.now(); });
    EM_ASM({ Module.bsFrames = $0; }, frames);
}

}  // namespace bs

// The page's call (shell.html), whenever the viewport changes.
extern "C" EMSCRIPTEN_KEEPALIVE void bs_set_safe_area(float left, float top, float right, float bottom) {
    bs::pageInsets = {left, top, right, bottom};
}
