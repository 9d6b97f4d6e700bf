/*
 * Finds changes in legacy workers and hex grids by comparing the world after a frame with values
 * remembered from earlier ones, and appends a trace line for each. Watch builds the lists and
 * their starting values afresh, so it must run after a scene load and before AfterFrame.
 */
#include "app/LegacyWorkerTrace.h"

#include "agents/AIYedek.h"
#include "app/Trace.h"
#include "match/Tower.h"
#include "platform/engine/World.h"
#include "presentation/Grid.h"

namespace bs {

void LegacyWorkerTrace::Watch(World& world) {
    workers_.clear();
    grids_.clear();
    // The scene's starting states are not news, but a grid is built after the load.
    for (SceneObject* o : world.objects()) {
        if (auto* w = o->Get<AIYedek>()) workers_.push_back({w, w->playState, {}, 0});
        // Starts at 0 tiles, so a grid that then builds 37 children gives one line with 37.
        if (auto* g = o->Get<Grid>()) grids_.push_back({g, 0});
    }
}

void LegacyWorkerTrace::AfterFrame(TraceObserver& out) {
    for (Field& f : grids_) {
        Grid* g = f.grid.Get();
        if (!g || g->gameObject().childCount() == f.tiles) continue;
        f.tiles = g->gameObject().childCount();
        out.Append(trace::Grid{f.tiles});
    }
    for (Worker& w : workers_) {
        AIYedek* a = w.worker.Get();
        if (!a) continue;
        if (a->playState != w.state) {
            w.state = a->playState;
            out.Append(trace::Play{a->midMan, w.state});
        }
        const int index = a->selectedTower;
        Tower* t = index >= 0 && static_cast<size_t>(index) < a->collectibleTowersTransform.size() &&
                           a->collectibleTowersTransform[static_cast<size_t>(index)]
                       ? a->collectibleTowersTransform[static_cast<size_t>(index)]->Get<Tower>()
                       : nullptr;
        // With no valid tower selected, the last tower and its life stay remembered.
        if (!t) continue;
        SceneObject* towerObject = &t->gameObject();
        // The tower must be the same as before: moving from one with life 5 to another with life 2
        // is not a blow.
        if (w.tower.Get() == towerObject && t->life < w.life) out.Append(trace::Chop{a->midMan, t->ID, t->life});
        w.tower = towerObject;
        w.life = t->life;
    }
}

}  // namespace bs
