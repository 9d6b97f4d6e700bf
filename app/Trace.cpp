/*
 * Turns a running world into a stream of JSON lines by comparing it, frame after frame, with what
 * was last seen of it. AfterFrame drives the work: it drains the events the game raised, takes new
 * baselines when a scene was loaded, then checks each watched value and appends a line where one
 * differs. Append builds the line through Begin and Field and hands it to Write, which stops for
 * good once the stream has failed. The world must outlive the observer, whose destructor still
 * drains events from it and switches recording off.
 */
#include "app/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <iostream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "agents/AIManager.h"
#include "combat/CornermanManager.h"
#include "match/GameEvents.h"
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

namespace {
// A world without a GameEvents system is left alone; the trace then has only the changes it reads
// itself.
void SetRecording(World& world, bool on) {
    if (auto* events = world.System<GameEvents>()) events->recording = on;
}
}  // namespace

TraceObserver::TraceObserver(World& world, std::ostream& out)
    : world_(world), line_(std::make_unique<nlohmann::ordered_json>()), out_(&out) {
    SetRecording(world_, true);
}

TraceObserver::TraceObserver(World& world, const std::filesystem::path& file)
    : world_(world), line_(std::make_unique<nlohmann::ordered_json>()) {
    SetRecording(world_, true);
    // Here file_ stays null, so standard output is borrowed and is not closed with the observer.
    if (file == "-") {
        out_ = &std::cout;
        return;
    }
    file_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
    out_ = file_.get();
    // out_ already points at the unopened stream, whose fail bit makes ok() false, so Write drops
    // every line instead of crashing.
    if (!file_->is_open()) failure_ = std::strerror(errno);
}

TraceObserver::~TraceObserver() {
    // What was raised since the last frame's drain (a round ended between frames) is still news.
    // A destructor must not throw: lines that cannot be made now (out of memory) are lost.
    try {
        DrainRaised();
    } catch (...) {
    }
    SetRecording(world_, false);
}

double TraceObserver::Now() const { return world_.time.time; }
long TraceObserver::FrameNow() const { return world_.time.frameCount; }

// One JSON object is reused for all lines, so the returned reference holds this line only until
// the next Begin. Assigning a fresh object drops the previous event's keys, and the ordered type
// keeps fields in insertion order. A time of 12.34567 becomes 12346 after scaling and rounding,
// and is written as 12.346.
nlohmann::ordered_json& TraceObserver::Begin(double time, long frame, const char* event) {
    nlohmann::ordered_json& line = *line_;
    line = nlohmann::ordered_json();
    // Milliseconds are plenty for reading a run, and keep the lines short.
    line["t"] = std::round(time * 1000.0) / 1000.0;
    line["frame"] = frame;
    line["event"] = event;
    return line;
}

void TraceObserver::Field(nlohmann::ordered_json& line, const char* key, const char* text) { line[key] = text; }
void TraceObserver::Field(nlohmann::ordered_json& line, const char* key, int number) { line[key] = number; }
// 75.0 is written as 75 and 0.5 stays a fraction. The bound keeps the cast within even a 32-bit
// long; infinities and NaN fail the test and take the other branch.
void TraceObserver::Field(nlohmann::ordered_json& line, const char* key, float number) {
    // Whole numbers print without a fraction.
    if (number == std::floor(number) && std::fabs(number) < 1e9f)
        line[key] = static_cast<long>(number);
    else
        line[key] = number;
}

// Each line carries the time and frame stored when its event was raised, not those of the drain.
// The visit picks the Append instance for the struct held.
void TraceObserver::DrainRaised() {
    if (auto* events = world_.System<GameEvents>())
        events->Drain([&](const GameEvents::Raised& r) {
            std::visit([&](const auto& event) { Append(event, r.time, r.frame); }, r.event);
        });
}

void TraceObserver::Write(nlohmann::ordered_json& line) {
    if (!ok()) return;
    *out_ << line.dump() << '\n';
    out_->flush();
    // Each line is flushed, so a full disk shows on the line that did not fit.
    if (!out_->good()) failure_ = errno ? std::strerror(errno) : "write failed";
}

// Each check stores the new value before appending, so a change is reported once. A worker that no
// longer exists yields no lines.
void TraceObserver::LookAtWorker(WorkerSeen& seen) {
    AIManager* w = seen.worker.Get();
    if (!w) return;
    const MidMan team = w->midMan;
    if (w->playState != seen.playState) {
        seen.playState = w->playState;
        Append(trace::Play{team, seen.playState});
    }
    // The blow count is compared, not the tower's life. If it goes from 3 to 5 within a frame, one
    // line comes out, with the last blow's tower and life.
    if (w->record.blows != seen.blows) {
        seen.blows = w->record.blows;
        Append(trace::Chop{team, w->record.lastBlowTowerID, w->record.lastBlowLife});
    }
    if (w->collectedBricks != seen.stacks) {
        seen.stacks = w->collectedBricks;
        Append(trace::Stacks{team, seen.stacks});
    }
    // Soldiers are numbered 1, 2, 3, ... by their worker; report every new number.
    for (; seen.soldiers < w->cornermenID; ++seen.soldiers) {
        const int id = seen.soldiers + 1;
        const char* type = nullptr;
        // With 2 soldiers seen and cornermenID at 4, the loop reports 3 and 4. A soldier no longer
        // found among the creeps still gets its line, with an empty type.
        for (auto& c : w->creeps)
            if (auto* s = c ? c->Get<CornermanManager>() : nullptr; s && s->ID == id) type = EnumName(s->creepType);
        Append(trace::Spawn{team, type ? type : "", id});
    }
    if (w->record.regrowths != seen.regrowths) {
        seen.regrowths = w->record.regrowths;
        Append(trace::Regrow{team, w->record.lastRegrown});
    }
    if (w->myNexus && w->myNexus->life != seen.coreLife) {
        seen.coreLife = w->myNexus->life;
        Append(trace::Core{team, seen.coreLife});
    }
}

void TraceObserver::OnSceneLoaded() {
    // Storing the count first makes AfterFrame call this once per change, however many loads
    // happened in between.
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
    // The baselines above are set for any scene; only the game scene with a level gets a line.
    if (world_.sceneName() != names::kGameScene) return;
    GameManager* loader = world_.FindFirst<GameManager>();
    if (!loader || !loader->level) return;
    Append(trace::Scene{world_.sceneName().c_str(), loader->currentLevel});
}

void TraceObserver::AfterFrame() {
    DrainRaised();
    // This must precede the checks below, so that they use the new scene's objects and baselines.
    if (world_.sceneLoads() != seenLoads_) OnSceneLoaded();
    legacy_.AfterFrame(*this);
    if (const Pilot* pilot = world_.System<Pilot>(); pilot && static_cast<int>(pilot->goal()) != lastPilotGoal_) {
        lastPilotGoal_ = static_cast<int>(pilot->goal());
        Append(trace::Pilot{PilotGoalName(pilot->goal())});
    }
    // A live renderer takes precedence over the replayed level. With neither, the value is -1 and
    // nothing is written.
    const Renderer* renderer = world_.System<Renderer>();
    if (const int quality = renderer ? static_cast<int>(renderer->quality()) : replayedQuality_;
        quality >= 0 && quality != lastQuality_) {
        // The first line gives the level the run starts at; later ones, each change.
        lastQuality_ = quality;
        Append(trace::Quality{QualityName(static_cast<Quality>(quality))});
    }
    if (const FirstRoundHints* hints = hints_.Get()) {
        if (hints->done()) {
            if (!hintsDone_) Append(trace::Hint{"done"});
            hintsDone_ = true;
        } else if (static_cast<int>(hints->shown()) != lastHint_) {
            lastHint_ = static_cast<int>(hints->shown());
            Append(trace::Hint{FirstRoundHints::HintName(hints->shown())});
        }
    }
    MyGameManager* m = manager_.Get();
    if (!m) return;
    // Both lines are written in one branch, so nothing can come between a final state and its end
    // line.
    if (m->gameState != lastState_) {
        lastState_ = m->gameState;
        Append(trace::State{lastState_});
        if (lastState_ == GameState::Win || lastState_ == GameState::Lose)
            Append(trace::End{lastState_, EndCauseName(CauseOfEnd(*m))});
    }
    // The flag holds until the next scene load clears it, so the tower is reported at most once
    // per scene.
    if (!hpTowerSeen_ && m->HPTowerIsActive) {
        hpTowerSeen_ = true;
        Append(trace::HpTower{});
    }
    for (auto& seen : workers_) LookAtWorker(seen);
}

}  // namespace bs
