#pragma once
// Scene "1" from the shipped data on a fresh data folder: a seed, a level, scripted input (or the
// computer pilot), a trace kept in memory and a sink that keeps what is played. Frames advance
// the trace too.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Trace.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "pilot/Pilot.h"
#include "platform/audio/Audio.h"
#include "platform/engine/World.h"
#include "tests/support/TestWorld.h"

namespace bs::test {

struct GameSceneRound {
    GameSceneRound(const std::string& input, uint32_t seed, int level = 1, bool autoplay = false) {
        WorldConfig c;
        c.headless = true;
        c.seed = seed;
        c.dataDir = data.path();
        c.assetsDir = std::filesystem::path(BS_SOURCE_DIR) / "assets";
        c.inputScript = input;
        world = std::make_unique<World>(c);
        world->settings.SetInt(std::string(names::kLevelKey), level);
        if (autoplay) world->AddSystem(std::make_unique<Pilot>(*world, PilotMode::Autoplay));
        auto recording = std::make_unique<RecordingSink>();
        sink = recording.get();
        world->System<Audio>()->SetSink(std::move(recording));
        trace = std::make_unique<TraceObserver>(*world, traceText);
        if (!world->LoadSceneNow(std::string(names::kGameScene))) return;
        loader = world->FindFirst<GameManager>();
        manager = loader ? loader->LevelManager() : nullptr;
    }
    bool loaded() const { return manager && manager->blueAIManager && manager->greenAIManager; }
    void Frame() {
        world->Frame(kFrame);
        trace->AfterFrame();
    }
    void RunTo(double seconds) {
        while (world->time.time + 1e-6 < seconds) Frame();
    }
    bool Ended() const {
        return manager->gameState == GameState::Win || manager->gameState == GameState::Lose;
    }
    /// Plays until the round is won or lost, or `seconds` have gone.
    void RunToEnd(double seconds) {
        while (!Ended() && world->time.time < seconds) Frame();
    }
    /// The trace's lines of `event` (every line for nullptr).
    std::vector<nlohmann::json> Lines(const char* event) const {
        std::vector<nlohmann::json> out;
        std::istringstream in(traceText.str());
        for (std::string line; std::getline(in, line);)
            if (auto j = nlohmann::json::parse(line); !event || j["event"] == event) out.push_back(j);
        return out;
    }

    TempDir data;
    std::ostringstream traceText;
    std::unique_ptr<World> world;
    std::unique_ptr<TraceObserver> trace;
    RecordingSink* sink = nullptr;
    GameManager* loader = nullptr;
    MyGameManager* manager = nullptr;
};

}  // namespace bs::test
