/*
 * Turns a drag into a direction and strength: Begin fixes the centre, Drag measures from it, and
 * End zeroes the value.
 */
#include "platform/render/FloatingStick.h"

#include <algorithm>

namespace bs {

void FloatingStick::Begin(Vec2 point) {
    held_ = true;
    centre_ = knob_ = point;
    value_ = Vec2(0);
}

void FloatingStick::Drag(Vec2 point) {
    if (!held_) return;
    const Vec2 offset = point - centre_;
    const float distance = glm::length(offset);
    const float r = std::max(radius, 1.0f);
    knob_ = distance > r ? centre_ + offset * (r / distance) : point;
    const float push = std::min(distance / r, 1.0f);
    if (push <= deadZone || distance <= 0) {
        value_ = Vec2(0);
        return;
    }
    // Rescale past the dead zone so the value still runs smoothly from 0 to 1.
    const float scaled = (push - deadZone) / (1 - deadZone);
    // With radius 100 and dead zone 0.15, a thumb 57.5 pixels out gives push 0.575, so scaled is
    // 0.425 / 0.85 = 0.5.
    value_ = offset / distance * scaled;
}

void FloatingStick::End() {
    held_ = false;
    value_ = Vec2(0);
    knob_ = centre_;
}

}  // namespace bs
