#pragma once
// A run trace for scripted checks: after each frame the observer looks at the round and writes
// one JSON object per line for what changed. Every line carries "t" (seconds of game time since
// the run began), "frame" and "event":
//   {"event":"scene","name":"1","level":N}   the game scene was loaded and copied level N
//   {"event":"state","gameState":"Start"}     the match's game state changed (enumeration name)
//   {"event":"end","outcome":"Win","cause":"core"}  right after the state line of a won or lost
//                                             round: "Win" or "Lose", and "core" (a core was
//                                             spent) or "water" (the player's worker fell)
//   {"event":"hptower"}                       the first frame of a round with the health tower up
//   {"event":"pilot","goal":"tower"}          the pilot (--autoplay) set out for something else
//   {"event":"quality","level":"medium"}      with a window: the renderer's quality level at the
//                                             start, then each pick by hand (the governor's steps
//                                             below it are not levels: they are logged)
//   {"event":"hint","hint":"move"}            the first-round hint the round calls for changed ("move",
//                                             "chop", "pad", "none"; its panel may stay up a moment
//                                             longer to be read), or "done": the hints ended for good
// and for each worker (team named as in MidMan: "Player", "Green", "Yellow", "Purple"):
//   {"event":"play","team":"Green","state":"Collect"}     its playState changed
//   {"event":"chop","team":"Green","tower":ID,"life":N}   a blow took bricks off tower ID
//   {"event":"stacks","team":"Green","count":N}           the stacks on its back changed
//   {"event":"spawn","team":"Green","type":"Melee","id":N} it made soldier N
//   {"event":"regrow","team":"Green","towers":N}          a regrowth put N towers back
//   {"event":"core","team":"Green","life":N}              its base core's life changed
// and for each soldier (team named as in Cornerman; IDs are numbers within the soldier's worker):
//   {"event":"shot","team":"Player","id":N}                 its launcher fired
//   {"event":"hit","team":"Green","victim":N,"life":L}      it lost hit points, down to L
//   {"event":"death","team":"Green","type":"Melee","id":N}  it died
// and the showcase's grid and legacy workers (app/LegacyWorkerTrace.h): "grid", "play", "chop".
// The app calls AfterFrame after every World::Frame and the observer looks at what changed; the
// soldiers' events arrive as they happen, through the soldier roster's listener, so the game's
// components know nothing of the trace.
#include <filesystem>
#include <fstream>
#include <array>
#include <memory>
#include <ostream>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/LegacyWorkerTrace.h"
#include "combat/SoldierRoster.h"
#include "match/Enums.h"
#include "platform/engine/Ref.h"

namespace bs {

class AIManager;
class FirstRoundHints;
class GameManager;
class MyGameManager;
class World;

class TraceObserver : public CombatListener {
public:
    /// Writes to `out` (which must outlive the observer).
    TraceObserver(World& world, std::ostream& out);
    /// Writes to `file`, or to standard output when `file` is "-".
    TraceObserver(World& world, const std::filesystem::path& file);
    ~TraceObserver() override;
    TraceObserver(const TraceObserver&) = delete;
    TraceObserver& operator=(const TraceObserver&) = delete;

    /// False when the trace file could not be opened or a line could not be written (a full
    /// disk); `failure()` then says why.
    bool ok() const { return out_ != nullptr && out_->good(); }
    const std::string& failure() const { return failure_; }

    /// Looks at the world after a frame and writes a line for each change.
    void AfterFrame();

    void OnSoldierHit(const CornermanManager& victim) override;
    void OnSoldierDeath(const CornermanManager& soldier) override;
    void OnShot(const CornermanManager& shooter) override;

private:
    void Listen();
    void Emit(const char* event, const char* key = nullptr, const char* text = nullptr, int number = 0,
              const char* numberKey = nullptr);
    void OnSceneLoaded();
    void Write(nlohmann::ordered_json& line);
    /// What the trace last saw of one worker.
    struct WorkerSeen {
        Ref<AIManager> worker;
        PlayState playState = PlayState::none;
        int stacks = 0;
        int soldiers = 0;
        int blows = 0;
        int regrowths = 0;
        float coreLife = 0;
    };
    void LookAtWorker(WorkerSeen& seen);

    World& world_;
    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_ = nullptr;
    std::string failure_;
    int seenLoads_ = 0;
    Ref<MyGameManager> manager_;
    GameState lastState_ = GameState::None;
    bool hpTowerSeen_ = false;
    int lastPilotGoal_ = -1;
    int lastQuality_ = -1;
    Ref<FirstRoundHints> hints_;
    int lastHint_ = 0;
    bool hintsDone_ = false;
    std::array<WorkerSeen, 4> workers_;
    LegacyWorkerTrace legacy_;
};

}  // namespace bs
