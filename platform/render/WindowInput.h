#pragma once
#include <cstdint>
#include <functional>

#include "platform/render/FloatingStick.h"
#include "platform/render/TouchTracker.h"

namespace bs {

class World;

/// Held keys the game reads, sampled once per frame.
struct HeldKeys {
    bool leftAlt = false, leftControl = false, escape = false, f3 = false;
    /// WASD / arrows as a direction, each axis -1..1.
    Vec2 direction{0};
};

/// Turns what a window reports during a frame into World::input: the mouse as the first touch
/// while no finger is down, finger touches, the floating stick under the first finger (not when
/// it lands on a button) plus the keys' direction on the same joystick, mouse buttons, pointer
/// and wheel axes, held keys. A tap (press and release close together) over an input field
/// goes to `tapField`; otherwise it clicks the top-most button under it. Escape and closing
/// ask the app to quit; losing focus pauses the world and lifts every contact.
/// Points are input coordinates: pixels, origin bottom-left.
class WindowInput {
public:
    /// Kind of contact: the mouse, or a finger id from the touch screen.
    static constexpr int64_t kMouse = -1;
    /// A press that travels further than this many pixels is a drag, not a tap.
    static constexpr float kTapSlop = 24;
    /// Pointer axes read like a desktop mouse's: a tenth of the motion in pixels.
    static constexpr float kPointerAxisScale = 0.1f;

    explicit WindowInput(World& world) : world_(world) {}

    /// Starts a frame's events on a screen of this size (pixels).
    void BeginFrame(Vec2 screenSize);
    void MouseMoved(Vec2 point, Vec2 delta);
    /// Button 0 left, 1 right, 2 middle.
    void MouseButton(int button, bool down, Vec2 point);
    void Wheel(float steps);
    void FingerDown(int64_t id, Vec2 point);
    void FingerMoved(int64_t id, Vec2 point);
    void FingerUp(int64_t id, Vec2 point);
    void EscapePressed();
    void CloseRequested();
    void FocusChanged(bool focused);
    /// Writes the frame into World::input.
    void EndFrame(const HeldKeys& keys);

    const FloatingStick& stick() const { return stick_; }
    /// Called for a tap (top-left screen point); true when an input field took it.
    std::function<bool(Vec2)> tapField;

private:
    void Pressed(int64_t id, Vec2 p);
    void Released(int64_t id, Vec2 p);
    void Moved(int64_t id, Vec2 p);
    Vec2 TopLeft(Vec2 p) const { return Vec2(p.x, screen_.y - p.y); }

    World& world_;
    TouchTracker touches_;
    FloatingStick stick_;
    Vec2 screen_{1, 1};
    int64_t stickOwner_ = 0;
    bool stickTracking_ = false;
    int64_t firstId_ = 0;
    bool haveFirst_ = false;
    Vec2 pressedAt_{0};
    int fingersDown_ = 0;
    Vec2 motion_{0};
    float wheel_ = 0;
};

}  // namespace bs
