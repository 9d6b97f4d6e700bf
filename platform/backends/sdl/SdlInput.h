#pragma once
#include "platform/backends/BackendGuard.h"

#include <memory>

#include <SDL.h>

#include "platform/engine/Subsystem.h"
#include "platform/render/FloatingStick.h"
#include "platform/render/TouchTracker.h"

namespace bs {

class Renderer;

/// Reads the window's events into World::input each frame: the mouse as the first touch, finger
/// touches when the screen has them, the floating stick under the thumb and WASD/arrows on the
/// same joystick, mouse buttons and axes, the modifier keys. Escape or closing the window asks
/// the app to quit; losing focus or going to the background pauses the world. A tap released
/// over a Button clicks it; over an input field it starts typing there. With scripted input the
/// script owns the pointer and keys, and this only watches the window.
class SdlInput : public Subsystem {
public:
    /// Before the scripted input, so a script has the last word.
    static constexpr int kOrder = -200;

    SdlInput(World& world, bool scripted) : Subsystem(world), scripted_(scripted) {}
    static std::unique_ptr<SdlInput> Make(World& world, const WorldConfig& config);

    void PollInput() override;

private:
    /// The renderer (made after the input sources) and its window; null until it exists.
    Renderer* Attach();
    Vec2 ToInput(int windowX, int windowY) const;
    Vec2 FingerToInput(float x, float y) const;
    void Handle(const SDL_Event& e);
    void PointerPressed(int64_t id, Vec2 p);
    void PointerReleased(int64_t id, Vec2 p);
    void FeedTextKey(SDL_Scancode key, bool down);

    Renderer* renderer_ = nullptr;
    bool scripted_;
    TouchTracker touches_;
    FloatingStick stick_;
    int64_t stickOwner_ = 0;
    bool stickTracking_ = false;
    Vec2 pressedAt_{0};
    int64_t firstId_ = 0;
    bool haveFirst_ = false;
    int fingersDown_ = 0;
    Vec2 mouseMotion_{0};
    float wheel_ = 0;
    Vec2 screen_{1, 1};
};

}  // namespace bs
