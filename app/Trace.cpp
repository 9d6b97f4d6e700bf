#include "app/Trace.h"

#include <cmath>

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "pilot/Pilot.h"
#include "platform/engine/World.h"

namespace bs {

TraceObserver::TraceObserver(World& world, std::ostream& out) : world_(world), out_(&out) {}

TraceObserver::TraceObserver(World& world, const std::filesystem::path& file) : world_(world) {
    if (file == "-") {
        out_ = &std::cout;
        return;
    }
    file_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
    out_ = file_.get();
}

void TraceObserver::Emit(const char* event, const char* key, const char* text, int number,
                         const char* numberKey) {
    if (!out_) return;
    nlohmann::ordered_json line;
    // Milliseconds are plenty for reading a run, and keep the lines short.
    line["t"] = std::round(world_.time.time * 1000.0) / 1000.0;
    line["frame"] = world_.time.frameCount;
    line["event"] = event;
    if (key) line[key] = text;
    if (numberKey) line[numberKey] = number;
    *out_ << line.dump() << '\n';
    out_->flush();
}

void TraceObserver::OnSceneLoaded() {
    seenLoads_ = world_.sceneLoads();
    // A new scene has a new match manager (or none); its state starts afresh.
    manager_ = world_.FindFirst<MyGameManager>();
    hpTowerSeen_ = false;
    if (world_.sceneName() != names::kGameScene) return;
    GameManager* loader = world_.FindFirst<GameManager>();
    if (!loader || !loader->level) return;
    Emit("scene", "name", world_.sceneName().c_str(), loader->currentLevel, "level");
}

void TraceObserver::AfterFrame() {
    if (world_.sceneLoads() != seenLoads_) OnSceneLoaded();
    if (const Pilot* pilot = world_.System<Pilot>(); pilot && static_cast<int>(pilot->goal()) != lastPilotGoal_) {
        lastPilotGoal_ = static_cast<int>(pilot->goal());
        Emit("pilot", "goal", PilotGoalName(pilot->goal()));
    }
    MyGameManager* m = manager_.Get();
    if (!m) return;
    if (m->gameState != lastState_) {
        lastState_ = m->gameState;
        Emit("state", "gameState", EnumName(lastState_));
    }
    if (!hpTowerSeen_ && m->HPTowerIsActive) {
        hpTowerSeen_ = true;
        Emit("hptower");
    }
}

}  // namespace bs
