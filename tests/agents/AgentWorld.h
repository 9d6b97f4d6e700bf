#pragma once
// The game's own scene "1" with level 1, started by a tap at half a second, at a fixed frame time
// and seed: the four real workers with their towers, pads, cores and the health tower.
#include <string>

#include "agents/AIManager.h"
#include "combat/CornermanManager.h"
#include "match/GameManager.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs::test {

class AgentWorld {
public:
    explicit AgentWorld(std::string input = "tap@0.5", float frameTime = kFrame, uint32_t seed = 1)
        : frameTime_(frameTime) {
        WorldConfig c;
        c.headless = true;
        c.seed = seed;
        c.dataDir = data.path();
        c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
        c.inputScript = std::move(input);
        world = std::make_unique<World>(c);
        if (!world->LoadSceneNow("1")) return;
        loader = world->FindFirst<GameManager>();
        if (loader) m = loader->LevelManager();
        if (!m) return;
        blue = m->blueAIManager.Get();
        green = m->greenAIManager.Get();
        yellow = m->yellowAIManager.Get();
        purple = m->purpleAIManager.Get();
    }
    bool ok() const { return blue && green && yellow && purple; }
    /// Runs frames until `seconds` of game time have passed.
    void Run(float seconds) {
        for (int n = static_cast<int>(seconds / frameTime_ + 0.5f); n > 0; --n) {
            if (holdSoldiers) HoldSoldiers();
            world->Frame(frameTime_);
        }
    }
    /// Keeps every soldier of blue and green pausing where it stands (tests about spawning, where
    /// a fight would take soldiers away).
    void HoldSoldiers() {
        for (AIManager* w : {blue, green})
            for (auto& s : w->creeps)
                if (auto* c = s ? s->Get<CornermanManager>() : nullptr) {
                    c->calculateDelay = 1;
                    c->delay = 1e9f;
                }
    }
    bool holdSoldiers = false;
    /// The three computer workers.
    AIManager* computer(int i) const { return i == 0 ? green : i == 1 ? yellow : purple; }

    TempDir data;
    std::unique_ptr<World> world;
    GameManager* loader = nullptr;
    MyGameManager* m = nullptr;
    AIManager *blue = nullptr, *green = nullptr, *yellow = nullptr, *purple = nullptr;

private:
    float frameTime_;
};

}  // namespace bs::test
