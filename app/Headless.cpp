#include "app/Headless.h"

#include <cstdio>
#include <memory>

#include "app/Session.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"

namespace bs {
int RunHeadless(const CommandLine& cl) {
    CommandLine run = cl;
    if (run.demo && run.input.empty()) run.input = "tap@1";
    World world(MakeWorldConfig(run, true));
    StoreLevel(world, run);
    std::unique_ptr<TraceObserver> trace;
    if (!OpenTrace(world, run, trace)) return 1;
    if (!world.LoadSceneNow(run.scene)) return 1;

    const long frames = FrameCount(run, run.demo ? 300.0 : 10.0);
    GameState outcome = GameState::None;
    Ref<MyGameManager> manager;
    int managerLoad = 0;  // the scene load the cached manager belongs to
    for (long f = 0; f < frames && !world.quitRequested(); ++f) {
        world.Frame(run.frameTime);
        if (trace) trace->AfterFrame();
        if (!TraceWritten(run, trace.get())) return EndRun(world, 1);
        if (!run.demo) continue;
        if (managerLoad != world.sceneLoads()) {
            manager = world.FindFirst<MyGameManager>();
            managerLoad = world.sceneLoads();
        }
        if (manager && (manager->gameState == GameState::Win || manager->gameState == GameState::Lose)) {
            outcome = manager->gameState;
            break;
        }
    }
    if (run.demo) {
        const int level = world.settings.GetInt("level", 1);
        if (outcome == GameState::Win)
            std::printf("Demo match: VICTORY! after %.1f s (next level %d)\n", world.time.time, level);
        else if (outcome == GameState::Lose)
            std::printf("Demo match: FAILED! after %.1f s (level %d)\n", world.time.time, level);
        else {
            std::printf("Demo match: undecided after %.1f s (game state %s)\n", world.time.time,
                        manager ? GameStateName(manager->gameState) : "none");
        }
    }
    return EndRun(world, 0);
}

}  // namespace bs
