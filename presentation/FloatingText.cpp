/*
 * Each late step turns the text's age into a fraction of `lifetime` and derives its place, rise
 * and opacity from it, until the fraction reaches 1 and the object is destroyed.
 */
#include "presentation/FloatingText.h"

#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WorldPanel.h"

namespace bs {

void FloatingText::OnFirstFrame() {
    startedAt_ = time().time;
    if (auto* panel = GetComponent<WorldPanel>()) offset_ = panel->offset;
    if (SceneObject* target = follow.Get()) gameObject().SetPosition(target->position());
}

void FloatingText::OnLate() {
    const float t = lifetime > 0 ? static_cast<float>(time().time - startedAt_) / lifetime : 1.0f;
    if (t >= 1) {
        world().Destroy(gameObject());
        return;
    }
    // If the target is gone, the text stays at its last place and still rises and fades there.
    if (SceneObject* target = follow.Get()) gameObject().SetPosition(target->position());
    // Counted from the offset stored at the first frame, so the rise does not add up over frames.
    if (auto* panel = GetComponent<WorldPanel>()) panel->offset = offset_ + Vec3(0, rise * t, 0);
    // Opaque up to half time, then linear down to 0: t = 0.75 gives 0.5.
    const float alpha = t < 0.5f ? 1.0f : 2.0f * (1.0f - t);
    if (auto* label = GetComponent<TextLabel>()) label->color.a = alpha;
    for (SceneObject* child : gameObject().children())
        if (auto* label = child->Get<TextLabel>()) label->color.a = alpha;
}

void FloatingText::Describe(TypeBuilder<FloatingText>& t) {
    t.Field("follow", &FloatingText::follow)
        .Field("lifetime", &FloatingText::lifetime)
        .Field("rise", &FloatingText::rise);
}

BS_REGISTER_COMPONENT(FloatingText)

}  // namespace bs
