#include "app/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/AIManager.h"
#include "combat/CornermanManager.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "match/RoundEnd.h"
#include "pilot/Pilot.h"
#include "presentation/FirstRoundHints.h"
#include "platform/engine/World.h"
#include "platform/render/Renderer.h"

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
    if (!file_->is_open()) failure_ = std::strerror(errno);
}

namespace {
nlohmann::ordered_json Line(const World& world, const char* event) {
    nlohmann::ordered_json line;
    // Milliseconds are plenty for reading a run, and keep the lines short.
    line["t"] = std::round(world.time.time * 1000.0) / 1000.0;
    line["frame"] = world.time.frameCount;
    line["event"] = event;
    return line;
}

// Whole numbers print without a fraction.
nlohmann::ordered_json Number(float v) {
    if (v == std::floor(v) && std::fabs(v) < 1e9f) return static_cast<long>(v);
    return v;
}
}  // namespace

TraceObserver::~TraceObserver() {
    if (auto* roster = world_.System<SoldierRoster>(); roster && roster->listener == this) roster->listener = nullptr;
}

void TraceObserver::Listen() {
    if (auto* roster = world_.System<SoldierRoster>()) roster->listener = this;
}

void TraceObserver::OnSoldierHit(const CornermanManager& victim) {
    nlohmann::ordered_json l = Line(world_, "hit");
    l["team"] = EnumName(victim.cornerman);
    l["victim"] = victim.ID;
    l["life"] = victim.life;
    Write(l);
}

void TraceObserver::OnSoldierDeath(const CornermanManager& soldier) {
    nlohmann::ordered_json l = Line(world_, "death");
    l["team"] = EnumName(soldier.cornerman);
    l["type"] = EnumName(soldier.creepType);
    l["id"] = soldier.ID;
    Write(l);
}

void TraceObserver::OnShot(const CornermanManager& shooter) {
    nlohmann::ordered_json l = Line(world_, "shot");
    l["team"] = EnumName(shooter.cornerman);
    l["id"] = shooter.ID;
    Write(l);
}

void TraceObserver::Write(nlohmann::ordered_json& line) {
    if (!ok()) return;
    *out_ << line.dump() << '\n';
    out_->flush();
    // Each line is flushed, so a full disk shows on the line that did not fit.
    if (!out_->good()) failure_ = errno ? std::strerror(errno) : "write failed";
}

void TraceObserver::Emit(const char* event, const char* key, const char* text, int number,
                         const char* numberKey) {
    nlohmann::ordered_json line = Line(world_, event);
    if (key) line[key] = text;
    if (numberKey) line[numberKey] = number;
    Write(line);
}

void TraceObserver::LookAtWorker(WorkerSeen& seen) {
    AIManager* w = seen.worker.Get();
    if (!w) return;
    const char* team = EnumName(w->midMan);
    auto line = [&](const char* event) {
        nlohmann::ordered_json l = Line(world_, event);
        l["team"] = team;
        return l;
    };
    if (w->playState != seen.playState) {
        seen.playState = w->playState;
        auto l = line("play");
        l["state"] = EnumName(seen.playState);
        Write(l);
    }
    if (w->record.blows != seen.blows) {
        seen.blows = w->record.blows;
        auto l = line("chop");
        l["tower"] = w->record.lastBlowTowerID;
        l["life"] = w->record.lastBlowLife;
        Write(l);
    }
    if (w->collectedBricks != seen.stacks) {
        seen.stacks = w->collectedBricks;
        auto l = line("stacks");
        l["count"] = seen.stacks;
        Write(l);
    }
    // Soldiers are numbered 1, 2, 3, ... by their worker; report every new number.
    for (; seen.soldiers < w->cornermenID; ++seen.soldiers) {
        const int id = seen.soldiers + 1;
        const char* type = nullptr;
        for (auto& c : w->creeps)
            if (auto* s = c ? c->Get<CornermanManager>() : nullptr; s && s->ID == id) type = EnumName(s->creepType);
        auto l = line("spawn");
        l["type"] = type ? type : "";
        l["id"] = id;
        Write(l);
    }
    if (w->record.regrowths != seen.regrowths) {
        seen.regrowths = w->record.regrowths;
        auto l = line("regrow");
        l["towers"] = w->record.lastRegrown;
        Write(l);
    }
    if (w->myNexus && w->myNexus->life != seen.coreLife) {
        seen.coreLife = w->myNexus->life;
        auto l = line("core");
        l["life"] = Number(seen.coreLife);
        Write(l);
    }
}

void TraceObserver::OnSceneLoaded() {
    seenLoads_ = world_.sceneLoads();
    // A new scene has a new match manager (or none); its state starts afresh.
    manager_ = world_.FindFirst<MyGameManager>();
    hpTowerSeen_ = false;
    workers_ = {};
    // A scene without hints, or one whose hints ended before it loaded, reports none.
    hints_ = world_.FindFirst<FirstRoundHints>();
    lastHint_ = static_cast<int>(FirstRoundHints::Hint::None);
    hintsDone_ = world_.settings.GetInt(names::kHintsDoneKey, 0) != 0;
    legacy_.Watch(world_);
    if (MyGameManager* m = manager_.Get()) {
        const Ref<AIManager>* teams[] = {&m->blueAIManager, &m->greenAIManager, &m->yellowAIManager,
                                         &m->purpleAIManager};
        for (size_t i = 0; i < workers_.size(); ++i) {
            WorkerSeen& seen = workers_[i];
            seen.worker = *teams[i];
            // The level's starting values are not news; only changes are.
            if (AIManager* w = seen.worker.Get()) {
                seen.playState = w->playState;
                seen.stacks = w->collectedBricks;
                seen.soldiers = w->cornermenID;
                seen.blows = w->record.blows;
                seen.regrowths = w->record.regrowths;
                seen.coreLife = w->myNexus ? w->myNexus->life : 0;
            }
        }
    }
    if (world_.sceneName() != names::kGameScene) return;
    GameManager* loader = world_.FindFirst<GameManager>();
    if (!loader || !loader->level) return;
    Emit("scene", "name", world_.sceneName().c_str(), loader->currentLevel, "level");
}

void TraceObserver::AfterFrame() {
    if (world_.sceneLoads() != seenLoads_) OnSceneLoaded();
    std::vector<nlohmann::ordered_json> legacy;
    legacy_.AfterFrame(legacy);
    for (auto& fields : legacy) {
        nlohmann::ordered_json line = Line(world_, fields["event"].get_ref<const std::string&>().c_str());
        for (auto& [key, value] : fields.items())
            if (key != "event") line[key] = value;
        Write(line);
    }
    if (const Pilot* pilot = world_.System<Pilot>(); pilot && static_cast<int>(pilot->goal()) != lastPilotGoal_) {
        lastPilotGoal_ = static_cast<int>(pilot->goal());
        Emit("pilot", "goal", PilotGoalName(pilot->goal()));
    }
    if (const Renderer* renderer = world_.System<Renderer>(); renderer && static_cast<int>(renderer->quality()) != lastQuality_) {
        // The first line gives the level the run starts at; later ones, each change.
        lastQuality_ = static_cast<int>(renderer->quality());
        Emit("quality", "level", QualityName(renderer->quality()));
    }
    if (const FirstRoundHints* hints = hints_.Get()) {
        if (hints->done()) {
            if (!hintsDone_) Emit("hint", "hint", "done");
            hintsDone_ = true;
        } else if (static_cast<int>(hints->shown()) != lastHint_) {
            lastHint_ = static_cast<int>(hints->shown());
            Emit("hint", "hint", FirstRoundHints::HintName(hints->shown()));
        }
    }
    MyGameManager* m = manager_.Get();
    if (!m) return;
    if (m->gameState != lastState_) {
        lastState_ = m->gameState;
        Emit("state", "gameState", EnumName(lastState_));
        if (lastState_ == GameState::Win || lastState_ == GameState::Lose) {
            nlohmann::ordered_json line = Line(world_, "end");
            line["outcome"] = EnumName(lastState_);
            line["cause"] = EndCauseName(CauseOfEnd(*m));
            Write(line);
        }
    }
    if (!hpTowerSeen_ && m->HPTowerIsActive) {
        hpTowerSeen_ = true;
        Emit("hptower");
    }
    for (auto& seen : workers_) LookAtWorker(seen);
}

}  // namespace bs
