#pragma once
// The trace lines of the showcase pieces, for the run trace (app/Trace.h):
//   {"event":"grid","tiles":N}                              a hex grid's tile count changed
//   {"event":"play","team":"Green","state":"Collect"}      a legacy worker's play state changed
//   {"event":"chop","team":"Green","tower":ID,"life":N}    a blow took a chop off its tower
// Looks at the world after a frame, as the trace does; the components know nothing of it.
#include <vector>

#include "match/Enums.h"
#include "platform/engine/Ref.h"

namespace bs {

class AIYedek;
class Grid;
class TraceObserver;
class World;

class LegacyWorkerTrace {
public:
    /// Finds the scene's legacy workers and grids (call after each scene load).
    void Watch(World& world);
    /// Appends a line to `out` for each change since the last call.
    void AfterFrame(TraceObserver& out);

private:
    struct Worker {
        Ref<AIYedek> worker;
        PlayState state = PlayState::none;
        Ref<> tower;
        int life = 0;
    };
    struct Field {
        Ref<Grid> grid;
        int tiles = 0;
    };
    std::vector<Worker> workers_;
    std::vector<Field> grids_;
};

}  // namespace bs
