#pragma once
#include "platform/engine/Math.h"

namespace bs {

/// The on-screen stick that appears under the thumb: it is centred where the drag began, its
/// value is the thumb's offset over the ring's radius (length at most 1), small offsets inside
/// the dead zone read as zero, and the knob stays on or inside the ring.
class FloatingStick {
public:
    /// Ring radius in pixels.
    float radius = 100;
    /// Fraction of the radius that reads as no input.
    float deadZone = 0.15f;

    void Begin(Vec2 point);
    void Drag(Vec2 point);
    void End();

    bool held() const { return held_; }
    /// Held and pushed past the dead zone (when it is worth drawing).
    bool engaged() const { return held_ && glm::length(value_) > 0; }
    /// -1..1 on each axis, in the coordinates the points were given in.
    Vec2 value() const { return value_; }
    Vec2 centre() const { return centre_; }
    /// The knob's place: the thumb, pulled back onto the ring when beyond it.
    Vec2 knob() const { return knob_; }

private:
    bool held_ = false;
    Vec2 centre_{0}, knob_{0}, value_{0};
};

}  // namespace bs
