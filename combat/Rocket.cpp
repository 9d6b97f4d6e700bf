#include "combat/Rocket.h"

#include <cmath>

#include "combat/CornermanManager.h"
#include "combat/Weapon.h"
#include "match/GameEvents.h"
#include "match/GameNames.h"
#include "platform/audio/Audio.h"
#include "platform/animation/Animator.h"
#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"

namespace bs {

namespace {
// World units per second of a projectile's flight.
constexpr float kFlightSpeed = 20.0f;
constexpr int kDamage = 3;
// Squared distance at which a projectile counts as arrived.
constexpr float kArrivedSq = 1e-10f;
}  // namespace

void Rocket::OnFrame() {
    if (!shoot) return;
    CornermanManager* owner = cornerman.Get();

    // The shot.
    if (summon == 0) {
        shooting = false;
        SceneObject* copy = world().Instantiate(rocketPrefab, rocketPos.Get());
        rocket = copy;
        PlaySound(world(), Sound::RocketShot, copy ? copy->position() : gameObject().position());
        if (particlePos) world().Instantiate(particle, particlePos.Get());
        // Counted as fired even when a reference below is missing, so that a broken template
        // makes one projectile and not one per frame.
        waitTime = world().random.Range(0.4f, 0.6f);
        summon = 1;
        if (!copy) return;
        if (Weapon* w = copy->Get<Weapon>()) {
            w->cornerman = cornerman;
            if (w->rocketParticle) w->rocketParticle->SetActive(true);
            w->rocket = this;
        }
        if (!owner) return;
        if (owner->animator) owner->animator->SetBool(anim::kAttack, false);
        RaiseEvent(world(), event::Shot{owner->cornerman, owner->ID});
    }

    // The target went while the projectile flew: reload and drop the projectile.
    if (rocket && !target) {
        if (owner) owner->ShootM();
        world().Destroy(*rocket);
        return;
    }
    if (!rocket || !target) return;

    // Flight, straight at the target.
    SceneObject& p = *rocket;
    const Vec3 from = p.position();
    const Vec3 to = target->position();
    const Vec3 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float step = kFlightSpeed * time().deltaTime;
    if (len > 0) p.LookAt(to);  // the trail streams out behind
    p.SetPosition(len <= step ? to : from + d * (step / len));

    // Arrival at a soldier.
    const Vec3 left = target->position() - p.position();
    if (left.x * left.x + left.y * left.y + left.z * left.z >= kArrivedSq || summon != 1) return;
    if (!target->CompareTag(tags::kBlue) && !target->CompareTag(tags::kGreen)) return;
    if (auto* look = p.Get<MeshRenderer>()) look->SetEnabled(false);
    PlaySound(world(), Sound::RocketHit, target->position());
    if (Weapon* w = p.Get<Weapon>(); w && w->rocketParticle) w->rocketParticle->SetActive(false);
    if (!owner) return;
    if (CornermanManager* victim = target->Get<CornermanManager>()) {
        if (victim->life > 0) victim->TakeBlow(*owner, gameObject(), kDamage);
        if (victim->life <= 0) victim->Die(*owner);
    }
    owner->ShootM();
    summon = 2;
    world().Destroy(p);
}

void Rocket::Describe(TypeBuilder<Rocket>& t) {
    using R = Rocket;
    t.Field("cornerman", &R::cornerman)
        .Field("target", &R::target)
        .Field("rocketPos", &R::rocketPos)
        .Field("particlePos", &R::particlePos)
        .Field("rocket", &R::rocket)
        .Field("rocketPrefab", &R::rocketPrefab)
        .Field("particle", &R::particle)
        .Field("shoot", &R::shoot)
        .Field("shooting", &R::shooting)
        .Field("summon", &R::summon)
        .Field("waitTime", &R::waitTime);
}

BS_REGISTER_COMPONENT(Rocket)

}  // namespace bs
