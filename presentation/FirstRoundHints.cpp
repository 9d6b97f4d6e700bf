#include "presentation/FirstRoundHints.h"

#include <utility>

#include "agents/AIManager.h"
#include "agents/Carrying.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "platform/engine/World.h"

namespace bs {

const char* FirstRoundHints::HintName(Hint hint) {
    switch (hint) {
        case Hint::Move: return "move";
        case Hint::Chop: return "chop";
        case Hint::Pad: return "pad";
        case Hint::None: break;
    }
    return "none";
}

void FirstRoundHints::OnFirstFrame() {
    // Panels left on in the data file would show before the round starts.
    SetPanels(Hint::None);
    shown_ = Hint::None;
    done_ = world().settings.GetInt(names::kHintsDoneKey, 0) != 0;
    if (done_) return;
    MyGameManager* m = world().FindFirst<MyGameManager>();
    if (!m) return;
    manager_ = Ref<MyGameManager>(*m);
    worker_ = m->blueAIManager;
    if (AIManager* w = worker_.Get()) soldiersAtStart_ = w->cornermenID;
}

FirstRoundHints::Hint FirstRoundHints::Choose(const AIManager& worker) {
    const Vec3 p = worker.gameObject().position();
    if (!startPos_) startPos_ = p;
    // A worker that began to chop without walking far has learnt to move all the same.
    if (!moved_ && (FlatDistance(p, *startPos_) >= movedDistance || worker.playState != PlayState::GoToCollect))
        moved_ = true;
    if (!moved_) return Hint::Move;
    // Chopping, pouring, the health tower and a stumble need no hint; walking about does.
    if (worker.playState != PlayState::GoToCollect || worker.fell) return Hint::None;
    return worker.collectedBricks < kStacksPerSoldier ? Hint::Chop : Hint::Pad;
}

void FirstRoundHints::OnLate() {
    if (done_) return;
    const MyGameManager* m = manager_.Get();
    const AIManager* w = worker_.Get();
    if (!m || !w) {
        Show(Hint::None);
        return;
    }
    if (w->cornermenID > soldiersAtStart_) {
        done_ = true;
        Show(Hint::None);
        world().settings.SetInt(names::kHintsDoneKey, 1);
        // A failed save is logged by the store and ends the run with an error, as for the level.
        world().settings.Save();
        return;
    }
    Show(m->gameState == GameState::Start ? Choose(*w) : Hint::None);
}

void FirstRoundHints::Show(Hint hint) {
    if (hint == shown_) return;
    shown_ = hint;
    SetPanels(hint);
}

void FirstRoundHints::SetPanels(Hint hint) {
    const std::pair<Ref<>*, Hint> panels[] = {{&moveHint, Hint::Move}, {&chopHint, Hint::Chop}, {&padHint, Hint::Pad}};
    for (auto& [panel, which] : panels)
        if (SceneObject* o = panel->Get()) o->SetActive(which == hint);
}

void FirstRoundHints::Describe(TypeBuilder<FirstRoundHints>& t) {
    using H = FirstRoundHints;
    t.Field("moveHint", &H::moveHint)
        .Field("chopHint", &H::chopHint)
        .Field("padHint", &H::padHint)
        .Field("movedDistance", &H::movedDistance);
}

BS_REGISTER_COMPONENT(FirstRoundHints)

}  // namespace bs
