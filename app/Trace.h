#pragma once
// A run trace for scripted checks: after each frame the observer looks at the round and writes
// one JSON object per line for what changed. Every line carries "t" (seconds of game time since
// the run began), "frame" and "event":
//   {"event":"scene","name":"1","level":N}   the game scene was loaded and copied level N
//   {"event":"state","gameState":"Start"}     the match's game state changed (enumeration name)
//   {"event":"hptower"}                       the first frame of a round with the health tower up
//   {"event":"pilot","goal":"tower"}          the pilot (--autoplay) set out for something else
// The game's components know nothing of it; the app calls AfterFrame after every World::Frame.
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

#include "match/Enums.h"
#include "platform/engine/Ref.h"

namespace bs {

class GameManager;
class MyGameManager;
class World;

class TraceObserver {
public:
    /// Writes to `out` (which must outlive the observer).
    TraceObserver(World& world, std::ostream& out);
    /// Writes to `file`, or to standard output when `file` is "-".
    TraceObserver(World& world, const std::filesystem::path& file);

    /// False when the trace file could not be opened.
    bool ok() const { return out_ != nullptr && out_->good(); }

    /// Looks at the world after a frame and writes a line for each change.
    void AfterFrame();

private:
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
    int lastPilotGoal_ = -1;
};

}  // namespace bs
