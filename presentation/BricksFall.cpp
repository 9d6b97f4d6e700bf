/*
 * Waits for a request flag, then detaches its object, activates the listed bricks and gives them
 * an impulse before their timed removal.
 */
#include "presentation/BricksFall.h"

#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"

namespace bs {

namespace {
constexpr float kRadius = 10;
constexpr float kUpwards = 0;
constexpr float kBrickLifetime = 3;
}  // namespace

void BricksFall::OnFrame() {
    // The explode counter is the latch: explodeMe stays set, so without it the explosion would run
    // again every frame.
    if (!explodeMe || explode != 0) return;
    Explode();
    explode = 1;
}

void BricksFall::Explode() {
    gameObject().SetParent(nullptr, true);
    for (auto& brick : bricks) {
        // The drift adds up over the list: from 5, draws of 0.4 and -0.9 push with 5.4 and then
        // 4.5.
        explosionForce += world().random.Range(-1.0f, 1.0f);
        if (!brick) return;
        brick->SetActive(true);
        const Vec3 p = brick->position();
        Rigidbody* body = brick->Get<Rigidbody>();
        if (!body) return;
        body->AddExplosionForce(explosionForce, p, kRadius, kUpwards, ForceMode::Impulse);
        world().Destroy(*brick, kBrickLifetime);
    }
}

void BricksFall::Describe(TypeBuilder<BricksFall>& t) {
    t.Field("bricks", &BricksFall::bricks)
        .Field("explosionForce", &BricksFall::explosionForce)
        .Field("explodeMe", &BricksFall::explodeMe)
        .Field("explode", &BricksFall::explode);
    t.Entry("Explode", &BricksFall::Explode);
}

BS_REGISTER_COMPONENT(BricksFall)

}  // namespace bs
