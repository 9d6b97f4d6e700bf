#pragma once
// A run trace for scripted checks: after each frame the observer looks at the round and writes
// one JSON object per line for what changed. Every line carries "t" (seconds of game time since
// the run began), "frame" and "event":
//   {"event":"scene","name":"1","level":N}   the game scene was loaded and copied level N
//   {"event":"state","gameState":"Start"}     the match's game state changed (enumeration name)
//   {"event":"hptower"}                       the first frame of a round with the health tower up
//   {"event":"hit","team":"Green","victim":ID,"life":N}   a soldier lost hit points (its new life)
//   {"event":"death","team":"Player","type":"Melee","id":N}  a soldier died
//   {"event":"shot","team":"Player","id":N}   a ranged soldier's launcher fired
//   {"event":"core","team":"Green","life":N}  a weapon took life off a base core (its new life)
// Teams are named as in the enumerations (the blue team is "Player"); soldier IDs are their
// numbers within their worker. The app calls AfterFrame after every World::Frame; the soldiers'
// events arrive as they happen, through the roster's listener, without the soldiers knowing who
// listens.
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "combat/SoldierRoster.h"
#include "match/Enums.h"
#include "platform/engine/Ref.h"

namespace bs {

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

    /// False when the trace file could not be opened.
    bool ok() const { return out_ != nullptr && out_->good(); }

    /// Looks at the world after a frame and writes a line for each change.
    void AfterFrame();

    void OnSoldierHit(const CornermanManager& victim) override;
    void OnSoldierDeath(const CornermanManager& soldier) override;
    void OnShot(const CornermanManager& shooter) override;
    void OnCoreHit(const Nexus& core) override;

private:
    void Listen();
    // A line with "t", "frame" and "event"; the caller adds its fields and writes it.
    nlohmann::ordered_json Line(const char* event) const;
    void Write(const nlohmann::ordered_json& line);
    void Emit(const char* event, const char* key = nullptr, const char* text = nullptr, int number = 0,
              const char* numberKey = nullptr);
    void OnSceneLoaded();

    World& world_;
    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_ = nullptr;
    int seenLoads_ = 0;
    Ref<MyGameManager> manager_;
    GameState lastState_ = GameState::None;
    bool hpTowerSeen_ = false;
};

}  // namespace bs
