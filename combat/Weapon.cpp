/*
 * Turns a weapon's contact with a base core into damage, screen feedback and, once the core is
 * spent, the result of the round. The contact handler finds the responsible soldier first, because
 * the match manager with the bars, images and game state is reached through that soldier. A
 * projectile that hits a core with life left also starts a delayed sequence on itself, which lets
 * its soldier fire again before the projectile is destroyed.
 */
#include "combat/Weapon.h"

#include <string>

#include "combat/CornermanManager.h"
#include "combat/Rocket.h"
#include "match/GameNames.h"
#include "match/MyGameManager.h"
#include "match/Nexus.h"
#include "platform/audio/Audio.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FillImage.h"

namespace bs {

namespace {
constexpr float kProjectileDamage = 3;
constexpr float kBladeDamage = 1;
// Scaled seconds a projectile that struck a core waits before its soldier may fire again.
constexpr float kRangedDelay = 1.5f;

void Flash(const Ref<Animator>& image) {
    if (image) image->SetTrigger(anim::kColor);
}

void SetFill(const Ref<FillImage>& bar, float amount) {
    if (bar) bar->fillAmount = amount;
}
}  // namespace

// The launcher's soldier takes precedence; the weapon's own reference is the fallback for blades
// and for projectiles whose launcher or its soldier is gone. The result can be null, so callers
// test it.
CornermanManager* Weapon::Owner() const {
    if (ranged && rocket && rocket->cornerman) return rocket->cornerman.Get();
    return cornerman.Get();
}

void Weapon::OnTrigger(Collider& other) {
    std::string_view coreTag;
    GameState ending;
    // The outcome is seen from the player's side: a spent green core is Win, a spent blue one
    // Lose. Yellow and Purple weapons do nothing here.
    if (midMan == MidMan::Player) {
        coreTag = tags::kGreenDiamond;
        ending = GameState::Win;
    } else if (midMan == MidMan::Green) {
        coreTag = tags::kBlueDiamond;
        ending = GameState::Lose;
    } else {
        return;
    }
    SceneObject& struck = other.gameObject();
    if (!struck.CompareTag(coreTag)) return;
    Nexus* core = struck.Get<Nexus>();
    CornermanManager* owner = Owner();
    // Checked before any life is taken, so a contact without a soldier or match manager changes
    // nothing.
    if (!core || !owner || !owner->gameManager) return;
    MyGameManager& m = *owner->gameManager;
    const bool green = midMan == MidMan::Player;
    const Ref<FillImage>& bar = green ? m.greenFillImage : m.playerFillImage;
    const Ref<Animator>& image = green ? m.greenDiamondWhite : m.playerDiamondWhite;

    if (core->life > 0) {
        core->life -= ranged ? kProjectileDamage : kBladeDamage;
        PlaySound(world(), Sound::CoreHit, struck.position());
        // A core set up without a full life shows an empty bar rather than dividing by zero.
        SetFill(bar, core->baseLife != 0 ? core->life / core->baseLife : 0.0f);
        Flash(image);
        core->isAttacked = true;
        if (ranged) StartSequence(sequences::kRangedDelay);
    }
    // Tested afresh rather than as an else, so the blow that spends the core also ends the round.
    // Life can drop below zero: 2 less a projectile's 3 leaves -1, hence the bar is set to 0
    // outright.
    if (core->life <= 0) {
        // The first spent core decides the round: later hits, projectiles still on their way and
        // the other core spent in the same frame leave the outcome alone.
        if (m.gameState == GameState::Start) m.gameState = ending;
        owner->goToBase = false;
        SetFill(bar, 0);
        Flash(image);
        if (struck.childCount() > 0) {
            SceneObject* first = struck.child(0);
            if (first) world().Destroy(*first);
        }
        if (ranged) world().Destroy(gameObject());
    }
}

Sequence Weapon::RangedDelay() {
    if (auto* look = GetComponent<MeshRenderer>()) look->SetEnabled(false);
    if (rocketParticle) rocketParticle->SetActive(false);
    // The projectile is only hidden until now, since the sequence runs on it. The soldier is
    // looked up after the wait because it may have died meanwhile.
    co_await Wait(kRangedDelay);
    if (CornermanManager* owner = Owner()) owner->shoot = 0;
    world().Destroy(gameObject());
}

void Weapon::Describe(TypeBuilder<Weapon>& t) {
    using W = Weapon;
    t.Field("midMan", &W::midMan)
        .Field("rocketParticle", &W::rocketParticle)
        .Field("particle", &W::particle)
        .Field("cornerman", &W::cornerman)
        .Field("rocket", &W::rocket)
        .Field("ranged", &W::ranged);
    // Registered under the same name that OnTrigger passes to StartSequence; the two must stay
    // equal.
    t.Sequence(std::string(sequences::kRangedDelay), &W::RangedDelay);
}

BS_REGISTER_COMPONENT(Weapon)

}  // namespace bs
