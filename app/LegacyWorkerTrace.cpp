#include "app/LegacyWorkerTrace.h"

#include <nlohmann/json.hpp>

#include "agents/AIYedek.h"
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
        if (auto* g = o->Get<Grid>()) grids_.push_back({g, 0});
    }
}

void LegacyWorkerTrace::AfterFrame(std::vector<nlohmann::ordered_json>& out) {
    for (Field& f : grids_) {
        Grid* g = f.grid.Get();
        if (!g || g->gameObject().childCount() == f.tiles) continue;
        f.tiles = g->gameObject().childCount();
        nlohmann::ordered_json line;
        line["event"] = "grid";
        line["tiles"] = f.tiles;
        out.push_back(std::move(line));
    }
    for (Worker& w : workers_) {
        AIYedek* a = w.worker.Get();
        if (!a) continue;
        const char* team = EnumName(a->midMan);
        if (a->playState != w.state) {
            w.state = a->playState;
            nlohmann::ordered_json line;
            line["event"] = "play";
            line["team"] = team;
            line["state"] = EnumName(w.state);
            out.push_back(std::move(line));
        }
        const int index = a->selectedTower;
        Tower* t = index >= 0 && static_cast<size_t>(index) < a->collectibleTowersTransform.size() &&
                           a->collectibleTowersTransform[static_cast<size_t>(index)]
                       ? a->collectibleTowersTransform[static_cast<size_t>(index)]->Get<Tower>()
                       : nullptr;
        if (!t) continue;
        SceneObject* towerObject = &t->gameObject();
        if (w.tower.Get() == towerObject && t->life < w.life) {
            nlohmann::ordered_json line;
            line["event"] = "chop";
            line["team"] = team;
            line["tower"] = t->ID;
            line["life"] = t->life;
            out.push_back(std::move(line));
        }
        w.tower = towerObject;
        w.life = t->life;
    }
}

}  // namespace bs
