/*
 * Computes a widget's drawn alpha from the groups above it, and keeps it listed in the UiSystem
 * while enabled.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/World.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/UiSystem.h"

namespace bs {

float Graphic::EffectiveAlpha() const {
    float a = color.a;
    // Starts at the object itself: a colour alpha of 0.5 under groups of 0.5 and 2 gives 0.25, as
    // 2 counts as 1.
    for (const SceneObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<const FadeGroup*>(c.get())) a *= g->alpha < 0 ? 0 : g->alpha > 1 ? 1 : g->alpha;
    return a;
}

void Graphic::OnEnable() {
    if (auto* ui = world().System<UiSystem>()) ui->Add(this);
}
void Graphic::OnDisable() {
    if (auto* ui = world().System<UiSystem>()) ui->Remove(this);
}

}  // namespace bs
