/*
 * Polls the round after each frame's steps and turns what changed into labels, warnings and the
 * end screen. The first frame hides the labels that must wait and collects the managers, the bar's
 * colour and the fall zones, which the late step then relies on. While the round is neither won
 * nor lost, the late step looks out for water; afterwards it keeps the end screen up to date
 * instead. Counters and the last shown numbers make each warning a single event and limit text
 * building to real changes.
 */
#include "presentation/RoundStory.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "agents/AIManager.h"
#include "match/GameManager.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "match/RoundEnd.h"
#include "platform/audio/Audio.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/ui/FillImage.h"
#include "platform/ui/TextLabel.h"

namespace bs {

namespace {
// The flash's bright half-beat.
constexpr Color kFlashColor{1.0f, 0.93f, 0.55f, 1.0f};

// Ground distance from `p` to the box `b` (0 inside it).
float FlatDistanceTo(const Bounds& b, Vec3 p) { return FlatDistance(p, glm::clamp(p, b.min, b.max)); }

// Null when the worker is gone or has no core, so callers test one pointer for both.
const Nexus* CoreOf(const Ref<AIManager>& worker) { return worker ? worker->myNexus.Get() : nullptr; }
}  // namespace

// `water` counts only for a lost round; a win gives the same line either way.
const char* RoundStory::CauseLine(bool won, bool water) {
    if (won) return "Green's core fell";
    return water ? "You fell into the water" : "Your core fell";
}

void RoundStory::SetActive(const Ref<>& o, bool on) {
    if (SceneObject* object = o.Get()) object->SetActive(on);
}

void RoundStory::OnFirstFrame() {
    for (const Ref<>& o : {endPanel, causeText.Object(), nextText.Object(), coreWarning, waterWarning})
        SetActive(o, false);
    GameManager* loader = world().FindFirst<GameManager>();
    // Without a loader `manager_` stays empty too, and the late step returns at once.
    if (!loader) return;
    loader_ = Ref<GameManager>(*loader);
    if (levelText) levelText->text = "Level " + std::to_string(loader->currentLevel);
    if (MyGameManager* m = loader->LevelManager()) manager_ = Ref<MyGameManager>(*m);
    // The bar's own colour is kept here because the flash overwrites it and must put it back.
    if (playerBar) barColor_ = playerBar->color;
    // The boxes are read once, so a zone that moved later would still be tested at its first
    // place. Only trigger colliders count; solid ones under the same tag are left out.
    for (SceneObject* zone : world().FindAllWithTag(tags::kZemin)) {
        std::vector<Collider*> colliders;
        zone->GetAll(colliders);
        for (Collider* c : colliders)
            if (c->isTrigger) fallZones_.push_back(c->WorldBounds());
    }
}

void RoundStory::ShowLife(const Ref<TextLabel>& label, float life, int& shown) {
    // Rounded up, so a core with 0.2 life left still reads 1, and 0 appears only when nothing is
    // left. Negative life also reads 0.
    const int number = std::max(0, static_cast<int>(std::ceil(life)));
    if (!label || number == shown) return;
    shown = number;
    label->text = std::to_string(number);
}

// Compares the core's life with the previous frame's to notice a hit, then runs the warning and
// the flash on their timers. It must be called every frame, even without a hit, or the warning and
// the bright colour would stay on.
void RoundStory::WatchPlayerCore(float life) {
    const double now = time().time;
    const MyGameManager* m = manager_.Get();
    // The first reading only sets the baseline; without `lifeSeen_` it would be compared with the
    // initial 0.
    const bool hit = lifeSeen_ && life < lastPlayerLife_;
    lastPlayerLife_ = life;
    lifeSeen_ = true;
    // The count lets the alarm go off once per scene, and the state test keeps hits outside play
    // from using it up.
    if (hit && coreWarnings_ == 0 && m && m->gameState == GameState::Start) {
        ++coreWarnings_;
        warningUntil_ = now + warningSeconds;
        flashUntil_ = now + flashSeconds;
        SetActive(coreWarning, true);
        PlaySound(world(), Sound::CoreAlarm);
    }
    if (coreWarnings_ > 0 && now >= warningUntil_) SetActive(coreWarning, false);
    if (!playerBar) return;
    // Counts the half-beats left and is bright on even ones. With a beat of 0.15, 0.2 seconds left
    // gives 1 (normal) and 0.1 gives 0 (bright); once the time is up the bar goes back to normal.
    const bool bright = now < flashUntil_ && static_cast<long>((flashUntil_ - now) / flashBeat) % 2 == 0;
    // The colour is written only when the phase flips.
    if (bright == flashing_) return;
    flashing_ = bright;
    playerBar->color = bright ? kFlashColor : barColor_;
}

void RoundStory::WatchWater() {
    const MyGameManager* m = manager_.Get();
    // After the one warning the zones are no longer tested; this branch only takes the panel down
    // when its time is up.
    if (waterWarnings_ > 0) {
        if (time().time >= waterUntil_) SetActive(waterWarning, false);
        return;
    }
    if (!m || m->gameState != GameState::Start || !m->blueAIManager) return;
    const Vec3 p = m->blueAIManager->gameObject().position();
    for (const Bounds& zone : fallZones_) {
        // The limit itself does not count: at exactly `waterDistance` there is no warning yet.
        if (FlatDistanceTo(zone, p) >= waterDistance) continue;
        ++waterWarnings_;
        waterUntil_ = time().time + waterSeconds;
        SetActive(waterWarning, true);
        return;
    }
}

// Runs each frame once the round is won or lost. `ended_` guards the part done once, while the
// next level's line is checked again on every call.
void RoundStory::ShowEnd() {
    const MyGameManager* m = manager_.Get();
    const GameManager* loader = loader_.Get();
    if (!m || !loader) return;
    if (!ended_) {
        ended_ = true;
        // The end screen says it all: the warnings go, and so does the health tower's notice,
        // which on a wide screen would sit across the end panel's lines.
        SetActive(coreWarning, false);
        SetActive(waterWarning, false);
        SetActive(m->crossImage, false);
        if (causeText) {
            causeText->text = CauseLine(m->gameState == GameState::Win, CauseOfEnd(*m) == EndCause::Water);
            causeText->gameObject().SetActive(true);
        }
        SetActive(nextText.Object(), true);
        SetActive(endPanel, true);
    }
    // A win stores the next level a moment after the state changes: follow it.
    if (nextText && loader->currentLevel != nextLevelShown_) {
        // Starts at -1, so the line is written on the first call and again whenever the stored
        // level changes.
        nextLevelShown_ = loader->currentLevel;
        nextText->text = "Next round: level " + std::to_string(nextLevelShown_);
    }
}

void RoundStory::OnLate() {
    const MyGameManager* m = manager_.Get();
    if (!m) return;
    // The core is looked up afresh each frame, so a missing one skips its own number and warnings
    // while the rest goes on.
    if (const Nexus* core = CoreOf(m->blueAIManager)) {
        ShowLife(playerLifeText, core->life, playerLifeShown_);
        WatchPlayerCore(core->life);
    }
    if (const Nexus* core = CoreOf(m->greenAIManager)) ShowLife(greenLifeText, core->life, greenLifeShown_);
    if (m->gameState == GameState::Win || m->gameState == GameState::Lose)
        ShowEnd();
    else
        WatchWater();
}

void RoundStory::Describe(TypeBuilder<RoundStory>& t) {
    using S = RoundStory;
    t.Field("levelText", &S::levelText)
        .Field("endPanel", &S::endPanel)
        .Field("causeText", &S::causeText)
        .Field("nextText", &S::nextText)
        .Field("playerLifeText", &S::playerLifeText)
        .Field("greenLifeText", &S::greenLifeText)
        .Field("playerBar", &S::playerBar)
        .Field("coreWarning", &S::coreWarning)
        .Field("warningSeconds", &S::warningSeconds)
        .Field("flashSeconds", &S::flashSeconds)
        .Field("flashBeat", &S::flashBeat)
        .Field("waterWarning", &S::waterWarning)
        .Field("waterDistance", &S::waterDistance)
        .Field("waterSeconds", &S::waterSeconds);
}

BS_REGISTER_COMPONENT(RoundStory)

}  // namespace bs
