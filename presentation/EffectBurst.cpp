/*
 * Records the children's starting offsets and scales on the first frame, then places them from
 * those values and the elapsed time, so no error builds up between frames.
 */
#include "presentation/EffectBurst.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace bs {

void EffectBurst::OnFirstFrame() {
    startedAt_ = time().time;
    pieces_.clear();
    for (SceneObject* child : gameObject().children()) {
        const Vec3 p = child->localPosition();
        const float len = glm::length(p);
        // A child at the centre has no direction to normalise, so it flies straight up instead of
        // dividing by zero.
        pieces_.push_back({Ref<>(*child), p, len > 0 ? p / len : Vec3(0, 1, 0), child->localScale()});
    }
}

void EffectBurst::OnFrame() {
    // A lifetime of zero or less counts as already over and avoids the division.
    const float t = lifetime > 0 ? static_cast<float>(time().time - startedAt_) / lifetime : 1.0f;
    if (t >= 1) {
        world().Destroy(gameObject());
        return;
    }
    // Fast out, slowing down: most of the spread in the first part of the lifetime.
    const float eased = 1 - (1 - t) * (1 - t);
    const float size = (1 - t) * (1 + swell * t);
    for (const Piece& piece : pieces_) {
        SceneObject* o = piece.object.Get();
        if (!o) continue;
        // Halfway through, eased is 0.75: three quarters of the spread is done but half the rise.
        o->SetLocalPosition(piece.start + piece.out * (spread * eased) + Vec3(0, rise * t, 0));
        o->SetLocalScale(piece.scale * size);
    }
}

void EffectBurst::Describe(TypeBuilder<EffectBurst>& t) {
    t.Field("lifetime", &EffectBurst::lifetime)
        .Field("spread", &EffectBurst::spread)
        .Field("rise", &EffectBurst::rise)
        .Field("swell", &EffectBurst::swell);
}

BS_REGISTER_COMPONENT(EffectBurst)

}  // namespace bs
