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
    shown_ = onScreen_ = Hint::None;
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
        shown_ = Hint::None;
        UpdatePanel(false);
        return;
    }
    if (w->cornermenID > soldiersAtStart_) {
        done_ = true;
        shown_ = Hint::None;
        UpdatePanel(false);
        world().settings.SetInt(names::kHintsDoneKey, 1);
        // A failed save is logged by the store and ends the run with an error, as for the level.
        world().settings.Save();
        return;
    }
    const bool playing = m->gameState == GameState::Start;
    shown_ = playing ? Choose(*w) : Hint::None;
    UpdatePanel(playing);
}

void FirstRoundHints::UpdatePanel(bool holdAllowed) {
    const double now = time().time;
    if (shown_ == onScreen_) return;
    if (shown_ == Hint::None && holdAllowed && now - onScreenSince_ < minShownSeconds) return;
    onScreen_ = shown_;
    onScreenSince_ = now;
    SetPanels(onScreen_);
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
        .Field("movedDistance", &H::movedDistance)
        .Field("minShownSeconds", &H::minShownSeconds);
}

BS_REGISTER_COMPONENT(FirstRoundHints)

}  // namespace bs
