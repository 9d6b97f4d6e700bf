/*
 * Computes one scale factor for the UI from the screen's size, and offers the enabled scaler to
 * the UiSystem, where layout code looks it up.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {

float CanvasScaler::ScaleFor(Vec2 screenSize) const {
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(screenSize.x / referenceResolution.x);
    const float logH = std::log2(screenSize.y / referenceResolution.y);
    // Blending the logarithms gives a weighted geometric mean: 1080x960 against 540x960 has logW 1
    // and logH 0, so a match of 0.5 yields 2^0.5, about 1.41.
    const float scale = std::exp2(logW + (logH - logW) * match);
    return minimumWidth > 0 ? std::min(scale, screenSize.x / minimumWidth) : scale;
}

void CanvasScaler::OnEnable() {
    if (auto* ui = world().System<UiSystem>()) ui->SetCanvasScaler(this);
}

void CanvasScaler::OnDisable() {
    auto* ui = world().System<UiSystem>();
    // Clears the slot only while it holds this scaler, so disabling one does not drop another set
    // since.
    if (ui && ui->canvasScaler() == this) ui->SetCanvasScaler(nullptr);
}

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
    t.Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("minimumWidth", &CanvasScaler::minimumWidth);
}
BS_REGISTER_COMPONENT(CanvasScaler)

}  // namespace bs
