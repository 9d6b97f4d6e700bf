#include "app/Round.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>

#include "agents/AIManager.h"
#include "app/Session.h"
#include "app/Trace.h"
#include "combat/CornermanManager.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/kit/BladeTrail.h"
#include "platform/kit/CameraBrain.h"
#include "platform/kit/FeedbackPlayer.h"
#include "platform/ui/WorldPanel.h"
#include "presentation/CanvasRotationFixer.h"
#include "presentation/FollowTarget.h"

namespace bs {
namespace {

// Watches one team's worker after each frame: soldiers spawned by kind (new entries at the back
// of its soldier list) and lost (spawned less the live counters).
class TeamWatch {
public:
    void Bind(AIManager* worker) { worker_ = worker ? Ref<AIManager>(*worker) : Ref<AIManager>(); }

    void AfterFrame() {
        AIManager* w = worker_.Get();
        if (!w || w->cornermenID == seenId_) return;
        for (auto it = w->creeps.rbegin(); it != w->creeps.rend(); ++it) {
            SceneObject* o = it->Get();
            CornermanManager* soldier = o ? o->Get<CornermanManager>() : nullptr;
            if (!soldier) continue;
            if (soldier->ID <= seenId_) break;
            ++tally_.spawned[soldier->creepType == CreepType::Ranged ? 1 : 0];
        }
        seenId_ = w->cornermenID;
    }

    SoldierTally Tally() const {
        SoldierTally t = tally_;
        if (AIManager* w = worker_.Get()) {
            t.lost[0] = std::max(0, t.spawned[0] - w->meleeCount);
            t.lost[1] = std::max(0, t.spawned[1] - w->rangedCount);
        }
        return t;
    }
    int Live() const {
        AIManager* w = worker_.Get();
        return w ? static_cast<int>(w->creeps.size()) : 0;
    }
    float Core() const {
        AIManager* w = worker_.Get();
        Nexus* n = w ? w->myNexus.Get() : nullptr;
        return n ? n->life : 0;
    }
    /// Notes the first moment the core has less life than in the frame before (a core that
    /// rises, from the health tower, is not hit).
    void WatchCore(double matchTime, double& firstHit) {
        const float now = Core();
        if (firstHit < 0 && coreBefore_ >= 0 && now < coreBefore_) firstHit = matchTime;
        coreBefore_ = now;
    }
private:
    Ref<AIManager> worker_;
    float coreBefore_ = -1;
    int seenId_ = 0;
    SoldierTally tally_;
};

// Who chopped the health tower: the team whose core rose in the frame it went away, else the
// worker that was at it in the frame before (a full core does not rise).
class HealthTowerWatch {
public:
    void Bind(MyGameManager& m) {
        const Ref<AIManager>* workers[] = {&m.blueAIManager, &m.greenAIManager, &m.yellowAIManager, &m.purpleAIManager};
        for (int i = 0; i < 4; ++i) workers_[i] = *workers[i];
        Remember(m);
    }

    void AfterFrame(MyGameManager& m, std::string& taker) {
        if (wasActive_ && !m.HPTowerIsActive && taker == "none") {
            int rose = -1;
            for (int i = 0; i < 4; ++i)
                if (rose < 0 && Life(i) > lives_[i]) rose = i;
            const int who = rose >= 0 ? rose : holder_;
            if (who >= 0) taker = kTeams[who];
        }
        Remember(m);
    }

private:
    static constexpr const char* kTeams[4] = {"blue", "green", "yellow", "purple"};
    float Life(int i) const {
        AIManager* w = workers_[i].Get();
        Nexus* n = w ? w->myNexus.Get() : nullptr;
        return n ? n->life : 0;
    }
    void Remember(MyGameManager& m) {
        wasActive_ = m.HPTowerIsActive;
        holder_ = -1;
        for (int i = 0; i < 4; ++i) {
            lives_[i] = Life(i);
            AIManager* w = workers_[i].Get();
            if (holder_ < 0 && w && w->HP) holder_ = i;
        }
    }

    std::array<Ref<AIManager>, 4> workers_;
    std::array<float, 4> lives_{};
    bool wasActive_ = false;
    int holder_ = -1;
};

// The logic-only limit of a headless round: every step that only serves the eye switched off
// (trails, feedback punches, world-space panels, the end cameras' following, canvas turning) and
// camera changes cut instead of blended. Run on the scene and after every frame, on the objects
// made since.
class EyeCandySwitch {
public:
    // Objects are listed in creation order, so the ones made since the last call are at the end;
    // nothing in the game switches these components on again once they are off.
    void Apply(World& world) {
        const auto& objects = world.objects();
        auto first = objects.end();
        while (first != objects.begin() && (*(first - 1))->serial() > lastSeen_) --first;
        for (auto it = first; it != objects.end(); ++it) {
            SceneObject& o = **it;
            Off<BladeTrail>(o);
            Off<FeedbackPlayer>(o);
            Off<WorldPanel>(o);
            Off<FollowTarget>(o);
            Off<CanvasRotationFixer>(o);
            if (auto* brain = o.Get<CameraBrain>()) brain->blendTime = 0;
        }
        if (first != objects.end()) lastSeen_ = objects.back()->serial();
    }

private:
    template <class T>
    static void Off(SceneObject& o) {
        if (T* c = o.Get<T>(); c && c->enabled()) c->SetEnabled(false);
    }
    uint64_t lastSeen_ = 0;
};

RoundResult Play(const RoundSetup& setup) {
    RoundResult r;
    r.seed = setup.config.seed;
    r.pilot = setup.pilot;
    WorldConfig config = setup.config;
    config.headless = true;
    World world(config);
    StoreLevel(world, setup.level);
    world.AddSystem(std::make_unique<Pilot>(world, setup.pilot));
    std::unique_ptr<TraceObserver> trace;
    if (!setup.trace.empty()) {
        trace = std::make_unique<TraceObserver>(world, std::filesystem::path(setup.trace));
        if (!trace->ok()) {
            r.outcome = RoundOutcome::Error;
            r.error = "cannot write the trace to " + setup.trace;
            return r;
        }
    }
    if (!world.LoadSceneNow(setup.scene)) {
        r.outcome = RoundOutcome::Error;
        r.error = "cannot load scene \"" + setup.scene + "\"";
        return r;
    }
    EyeCandySwitch eyeCandy;
    if (setup.logicOnly) eyeCandy.Apply(world);
    GameManager* loader = world.FindFirst<GameManager>();
    r.level = loader ? loader->currentLevel : world.settings.GetInt(names::kLevelKey, names::kDefaultLevel);
    Ref<MyGameManager> manager;
    if (MyGameManager* m = world.FindFirst<MyGameManager>()) manager = Ref<MyGameManager>(*m);
    if (!manager) {
        r.outcome = RoundOutcome::Error;
        r.error = "scene \"" + setup.scene + "\" has no match";
        return r;
    }
    TeamWatch blue, green;
    blue.Bind(manager->blueAIManager.Get());
    green.Bind(manager->greenAIManager.Get());
    HealthTowerWatch hp;
    hp.Bind(*manager);

    // The round starts with the first tap; a pilot that never gets it going ends as a stalemate
    // too, after the same time limit counted from the world's start.
    double startedAt = -1;
    double nextSample = 0;
    auto sample = [&](double t) {
        r.samples.push_back({t, blue.Core(), green.Core(), blue.Live(), green.Live()});
    };
    const long frameLimit = static_cast<long>(std::ceil((setup.maxSeconds + 60.0) / setup.frameTime));
    for (long f = 0; f < frameLimit && !world.quitRequested(); ++f) {
        world.Frame(setup.frameTime);
        ++r.frames;
        if (setup.logicOnly) eyeCandy.Apply(world);
        if (trace) trace->AfterFrame();
        MyGameManager* m = manager.Get();
        if (!m) break;  // the scene went away under us (a reload we did not ask for)
        blue.AfterFrame();
        green.AfterFrame();
        hp.AfterFrame(*m, r.healthTower);
        const double now = world.time.time;
        if (startedAt < 0 && m->gameState != GameState::None) startedAt = now - world.time.deltaTime;
        const double matchTime = startedAt < 0 ? 0 : now - startedAt;
        blue.WatchCore(matchTime, r.blueFirstHit);
        green.WatchCore(matchTime, r.greenFirstHit);
        if (startedAt >= 0 && matchTime + 1e-6 >= nextSample) {
            sample(std::round(matchTime * 1000.0) / 1000.0);
            nextSample += kSampleEvery;
        }
        const bool decided = m->gameState == GameState::Win || m->gameState == GameState::Lose;
        const bool timeUp = startedAt >= 0 ? matchTime + 1e-6 >= setup.maxSeconds : now + 1e-6 >= setup.maxSeconds;
        if (decided || timeUp) {
            r.outcome = !decided ? RoundOutcome::Stalemate
                                 : m->gameState == GameState::Win ? RoundOutcome::Win : RoundOutcome::Lose;
            r.matchSeconds = matchTime;
            break;
        }
    }
    r.blue = blue.Tally();
    r.green = green.Tally();
    r.blueCore = blue.Core();
    r.greenCore = green.Core();
    const double last = std::round(r.matchSeconds * 1000.0) / 1000.0;
    if (r.samples.empty() || r.samples.back().t < last) sample(last);
    world.Quit();
    return r;
}

}  // namespace

const char* RoundOutcomeName(RoundOutcome outcome) {
    switch (outcome) {
        case RoundOutcome::Win: return "win";
        case RoundOutcome::Lose: return "lose";
        case RoundOutcome::Stalemate: return "stalemate";
        case RoundOutcome::Error: return "error";
    }
    return "?";
}

RoundResult PlayRound(const RoundSetup& setup) {
    const auto began = std::chrono::steady_clock::now();
    RoundResult r;
    try {
        r = Play(setup);
    } catch (const std::exception& e) {
        r = RoundResult{};
        r.seed = setup.config.seed;
        r.pilot = setup.pilot;
        r.outcome = RoundOutcome::Error;
        r.error = e.what();
    }
    if (setup.level && r.level == 0) r.level = *setup.level;
    r.wallMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    return r;
}

}  // namespace bs
