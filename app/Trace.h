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
//
// Every line is one event struct, written by one writer (Append): its name, then its fields in
// the order its Fields lists them. The lines of a frame come in two groups, in this order:
// - the events the game raised during the frame, in the order raised ("hit", "death", "shot"):
//   structs in match/GameEvents.h, kept by the world's GameEvents buffer until AfterFrame
//   drains it; the game's components know nothing of the trace;
// - the changes the trace reads off the world after the frame (all the others): structs in
//   namespace trace below, appended by AfterFrame: scene, the showcase's, pilot, quality, hint,
//   state, end, hptower, then each worker's (blue, green, yellow, purple).
// Adding an event is one struct and one append. One that the game raises where it happens: the
// struct in match/GameEvents.h (its header shows one), named in GameEvent, and
// RaiseEvent(world(), event::X{...}) where it happens. One that is a change seen after the frame
// (the end of a round, trace::End): the struct in namespace trace below and Append(trace::X{...})
// in AfterFrame where the change is noticed. Field values are numbers (a float prints without a
// fraction when it is whole), texts or the game's enumerations (by name).
#include <filesystem>
#include <fstream>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "app/LegacyWorkerTrace.h"
#include "match/Enums.h"
#include "platform/render/Quality.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Reflect.h"

namespace bs {

class AIManager;
class FirstRoundHints;
class GameManager;
class MyGameManager;
class World;

// The changes the trace reads off the world after a frame (see above).
namespace trace {

struct Scene {
    static constexpr const char* kName = "scene";
    const char* name;
    int level;
    template <class F>
    void Fields(F&& field) const {
        field("name", name);
        field("level", level);
    }
};
struct State {
    static constexpr const char* kName = "state";
    GameState gameState;
    template <class F>
    void Fields(F&& field) const {
        field("gameState", gameState);
    }
};
struct End {
    static constexpr const char* kName = "end";
    GameState outcome;
    const char* cause;
    template <class F>
    void Fields(F&& field) const {
        field("outcome", outcome);
        field("cause", cause);
    }
};
struct HpTower {
    static constexpr const char* kName = "hptower";
    template <class F>
    void Fields(F&&) const {}
};
struct Pilot {
    static constexpr const char* kName = "pilot";
    const char* goal;
    template <class F>
    void Fields(F&& field) const {
        field("goal", goal);
    }
};
struct Quality {
    static constexpr const char* kName = "quality";
    const char* level;
    template <class F>
    void Fields(F&& field) const {
        field("level", level);
    }
};
struct Hint {
    static constexpr const char* kName = "hint";
    const char* hint;
    template <class F>
    void Fields(F&& field) const {
        field("hint", hint);
    }
};
struct Grid {
    static constexpr const char* kName = "grid";
    int tiles;
    template <class F>
    void Fields(F&& field) const {
        field("tiles", tiles);
    }
};
struct Play {
    static constexpr const char* kName = "play";
    MidMan team;
    PlayState state;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("state", state);
    }
};
struct Chop {
    static constexpr const char* kName = "chop";
    MidMan team;
    int tower;
    int life;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("tower", tower);
        field("life", life);
    }
};
struct Stacks {
    static constexpr const char* kName = "stacks";
    MidMan team;
    int count;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("count", count);
    }
};
struct Spawn {
    static constexpr const char* kName = "spawn";
    MidMan team;
    const char* type;
    int id;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("type", type);
        field("id", id);
    }
};
struct Regrow {
    static constexpr const char* kName = "regrow";
    MidMan team;
    int towers;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("towers", towers);
    }
};
struct Core {
    static constexpr const char* kName = "core";
    MidMan team;
    float life;
    template <class F>
    void Fields(F&& field) const {
        field("team", team);
        field("life", life);
    }
};

}  // namespace trace

class TraceObserver {
public:
    /// Writes to `out` (which must outlive the observer).
    TraceObserver(World& world, std::ostream& out);
    /// Writes to `file`, or to standard output when `file` is "-".
    TraceObserver(World& world, const std::filesystem::path& file);
    ~TraceObserver();
    TraceObserver(const TraceObserver&) = delete;
    TraceObserver& operator=(const TraceObserver&) = delete;

    /// False when the trace file could not be opened or a line could not be written (a full
    /// disk); `failure()` then says why.
    bool ok() const { return out_ != nullptr && out_->good(); }
    const std::string& failure() const { return failure_; }

    /// Writes the events the game raised during the frame, then looks at the world and writes
    /// a line for each change.
    void AfterFrame();
    /// With no renderer (a replay of a window's recording): the quality level the recorded
    /// run's renderer had at the end of this frame, traced as the renderer's would be.
    void SetReplayedQuality(Quality quality) { replayedQuality_ = static_cast<int>(quality); }

    /// Writes `event` as a line of this frame (of `time` and `frame`, when it was raised then).
    template <class E>
    void Append(const E& event) {
        Append(event, Now(), FrameNow());
    }
    template <class E>
    void Append(const E& event, double time, long frame) {
        nlohmann::ordered_json& line = Begin(time, frame, E::kName);
        event.Fields([&](const char* key, const auto& value) { Field(line, key, value); });
        Write(line);
    }

private:
    /// Writes the events raised since the last call.
    void DrainRaised();
    void OnSceneLoaded();
    double Now() const;
    long FrameNow() const;
    /// The line being made, with its "t", "frame" and "event".
    nlohmann::ordered_json& Begin(double time, long frame, const char* event);
    static void Field(nlohmann::ordered_json& line, const char* key, const char* text);
    static void Field(nlohmann::ordered_json& line, const char* key, int number);
    static void Field(nlohmann::ordered_json& line, const char* key, float number);
    template <class E>
        requires std::is_enum_v<E>
    static void Field(nlohmann::ordered_json& line, const char* key, E value) {
        Field(line, key, EnumName(value));
    }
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
    std::unique_ptr<nlohmann::ordered_json> line_;
    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_ = nullptr;
    std::string failure_;
    int seenLoads_ = 0;
    Ref<MyGameManager> manager_;
    GameState lastState_ = GameState::None;
    bool hpTowerSeen_ = false;
    int lastPilotGoal_ = -1;
    int lastQuality_ = -1;
    int replayedQuality_ = -1;
    Ref<FirstRoundHints> hints_;
    int lastHint_ = 0;
    bool hintsDone_ = false;
    std::array<WorkerSeen, 4> workers_;
    LegacyWorkerTrace legacy_;
};

}  // namespace bs
