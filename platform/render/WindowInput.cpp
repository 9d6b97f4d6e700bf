#include "platform/render/WindowInput.h"

#include <algorithm>

#include "platform/engine/Backends.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {
namespace {

// The window's event source is its backend's (SDL, platform/engine/Backends.h), which turns the
// events into calls on a WindowInput; a world whose backends make none (headless) has none. The
// slot's type is this file's own, so no System<> lookup can take the backend's subsystem for
// something it is not.
struct WindowEventsSlot {};
const detail::SubsystemRegistrar windowEvents{SubsystemFactory{
    "WindowInput", SubsystemSlot::WindowInput, std::type_index(typeid(WindowEventsSlot)),
    [](World& world, const WorldConfig& config) -> std::unique_ptr<Subsystem> {
        const auto make = BackendsFor(config).windowInput;
        return make ? make(world, config) : nullptr;
    }}};

}  // namespace

void WindowInput::BeginFrame(Vec2 screenSize) {
    screen_ = screenSize;
    Input& in = world_.input;
    in.screenSize = screenSize;
    in.mouseDown.fill(false);
    in.mouseUp.fill(false);
    motion_ = Vec2(0);
    wheel_ = 0;
}

void WindowInput::MouseMoved(Vec2 point, Vec2 delta) {
    world_.input.mousePosition = point;
    motion_ += delta;
    if (fingersDown_ == 0) Moved(kMouse, point);
}

void WindowInput::MouseButton(int button, bool down, Vec2 point) {
    if (button < 0 || button > 2) return;
    Input& in = world_.input;
    in.mousePosition = point;
    in.mouseHeld[button] = down;
    (down ? in.mouseDown : in.mouseUp)[button] = true;
    // The mouse stands in for the first finger only while no finger is down.
    if (button != 0 || fingersDown_ > 0) return;
    if (down) Pressed(kMouse, point);
    else Released(kMouse, point);
}

void WindowInput::Wheel(float steps) { wheel_ += steps; }

void WindowInput::FingerDown(int64_t id, Vec2 point) {
    ++fingersDown_;
    Pressed(id, point);
}

void WindowInput::FingerMoved(int64_t id, Vec2 point) { Moved(id, point); }

void WindowInput::FingerUp(int64_t id, Vec2 point) {
    fingersDown_ = std::max(0, fingersDown_ - 1);
    Released(id, point);
}

void WindowInput::EscapePressed() { world_.RequestQuit(); }
void WindowInput::CloseRequested() { world_.RequestQuit(); }

void WindowInput::FocusChanged(bool focused) {
    world_.SetPaused(!focused);
    if (focused) return;
    // Whatever was held is let go while we are away; none of it counts as a tap.
    touches_.ReleaseAll();
    stick_.End();
    stickTracking_ = haveFirst_ = false;
    fingersDown_ = 0;
    world_.input.mouseHeld.fill(false);
}

void WindowInput::Pressed(int64_t id, Vec2 p) {
    UiSystem* ui = world_.System<UiSystem>();
    const bool onButton = ui && ui->ButtonAt(TopLeft(p));
    touches_.Press(id, p, onButton);
    if (!haveFirst_) {
        haveFirst_ = true;
        firstId_ = id;
        pressedAt_ = p;
    }
    if (stickTracking_ || onButton) return;
    stick_.radius = 0.11f * std::min(screen_.x, screen_.y);
    stick_.Begin(p);
    stickOwner_ = id;
    stickTracking_ = true;
}

void WindowInput::Moved(int64_t id, Vec2 p) {
    touches_.Move(id, p);
    if (stickTracking_ && id == stickOwner_) stick_.Drag(p);
}

void WindowInput::Released(int64_t id, Vec2 p) {
    touches_.Release(id, p);
    if (stickTracking_ && id == stickOwner_) {
        stick_.End();
        stickTracking_ = false;
    }
    if (!haveFirst_ || id != firstId_) return;
    haveFirst_ = false;
    if (glm::length(p - pressedAt_) > kTapSlop) return;
    if (tapField && tapField(TopLeft(p))) return;
    if (UiSystem* ui = world_.System<UiSystem>()) ui->Tap(p);
}

void WindowInput::EndFrame(const HeldKeys& keys) {
    Input& in = world_.input;
    touches_.WriteFrame(in);
    in.mouseX = motion_.x * kPointerAxisScale;
    in.mouseY = motion_.y * kPointerAxisScale;
    in.scrollWheel = wheel_;
    std::array<bool, static_cast<int>(Key::Count)> held{};
    held[static_cast<int>(Key::LeftAlt)] = keys.leftAlt;
    held[static_cast<int>(Key::LeftControl)] = keys.leftControl;
    held[static_cast<int>(Key::Escape)] = keys.escape;
    held[static_cast<int>(Key::F3)] = keys.f3;
    in.SetKeys(held);
    Vec2 direction = keys.direction;
    if (glm::length(direction) > 1) direction = glm::normalize(direction);
    in.joystick = glm::clamp(direction + stick_.value(), Vec2(-1), Vec2(1));
}

}  // namespace bs
