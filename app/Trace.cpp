#include "app/Trace.h"

#include <cmath>

#include <iostream>
#include <string>

#include "combat/CornermanManager.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/engine/World.h"

namespace bs {

TraceObserver::TraceObserver(World& world, std::ostream& out) : world_(world), out_(&out) { Listen(); }

TraceObserver::TraceObserver(World& world, const std::filesystem::path& file) : world_(world) {
    Listen();
    if (file == "-") {
        out_ = &std::cout;
        return;
    }
    file_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
    out_ = file_.get();
}

TraceObserver::~TraceObserver() {
    if (auto* roster = world_.System<SoldierRoster>(); roster && roster->listener == this) roster->listener = nullptr;
}

void TraceObserver::Listen() {
    if (auto* roster = world_.System<SoldierRoster>()) roster->listener = this;
}

nlohmann::ordered_json TraceObserver::Line(const char* event) const {
    nlohmann::ordered_json line;
    // Milliseconds are plenty for reading a run, and keep the lines short.
    line["t"] = std::round(world_.time.time * 1000.0) / 1000.0;
    line["frame"] = world_.time.frameCount;
    line["event"] = event;
    return line;
}

void TraceObserver::Write(const nlohmann::ordered_json& line) {
    if (!out_) return;
    *out_ << line.dump() << '\n';
    out_->flush();
}

void TraceObserver::Emit(const char* event, const char* key, const char* text, int number,
                         const char* numberKey) {
    nlohmann::ordered_json line = Line(event);
    if (key) line[key] = text;
    if (numberKey) line[numberKey] = number;
    Write(line);
}

void TraceObserver::OnSoldierHit(const CornermanManager& victim) {
    nlohmann::ordered_json line = Line("hit");
    line["team"] = EnumName(victim.cornerman);
    line["victim"] = victim.ID;
    line["life"] = victim.life;
    Write(line);
}

void TraceObserver::OnSoldierDeath(const CornermanManager& soldier) {
    nlohmann::ordered_json line = Line("death");
    line["team"] = EnumName(soldier.cornerman);
    line["type"] = EnumName(soldier.creepType);
    line["id"] = soldier.ID;
    Write(line);
}

void TraceObserver::OnShot(const CornermanManager& shooter) {
    nlohmann::ordered_json line = Line("shot");
    line["team"] = EnumName(shooter.cornerman);
    line["id"] = shooter.ID;
    Write(line);
}

void TraceObserver::OnCoreHit(const Nexus& core) {
    nlohmann::ordered_json line = Line("core");
    const SceneObject& o = core.gameObject();
    line["team"] = o.CompareTag(tags::kBlueDiamond) ? EnumName(MidMan::Player)
                   : o.CompareTag(tags::kGreenDiamond) ? EnumName(MidMan::Green)
                                                       : o.tag().c_str();
    // Core lives move in whole points; a fraction would show as one.
    if (core.life == std::floor(core.life))
        line["life"] = static_cast<int>(core.life);
    else
        line["life"] = core.life;
    Write(line);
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
