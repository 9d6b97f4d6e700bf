/*
 * Turns SDL's events and keyboard state into calls on input_ and into ImGui's key and text input.
 * PollInput drives each frame: it finds the renderer, notes the drawable size, opens the input
 * frame, hands the queued events to Handle, closes the frame with the held keys and passes the
 * stick's look to the renderer. The other methods use renderer_ and screen_ unchecked, so they
 * depend on PollInput having set both. Points given to input_ count y upwards from the bottom,
 * while SDL and the UI count it downwards from the top.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/backends/sdl/SdlInput.h"

#include <algorithm>

#include <imgui.h>

#include "platform/backends/render/RendererImpl.h"
#include "platform/engine/World.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace bs {

std::unique_ptr<SdlInput> SdlInput::Make(World& world, const WorldConfig& config) {
    if (config.headless) return nullptr;
    return std::make_unique<SdlInput>(world, !config.inputScript.empty());
}

SdlInput::SdlInput(World& world, bool scripted) : Subsystem(world), scripted_(scripted), input_(world) {
    // The callback keeps a pointer to this object, so the object must not be moved or copied while
    // input_ can call it.
    input_.tapField = [this](Vec2 p) { return TapField(p); };
}

// Looks the renderer up on first use and sets ImGui's keys up just that once. While there is none
// it returns null, PollInput does nothing, and the next poll tries again.
backend::Renderer* SdlInput::Attach() {
    if (renderer_) return renderer_;
    // The build registers this input source and the renderer together (Backends.cpp).
    renderer_ = static_cast<backend::Renderer*>(world().System<Renderer>());
    if (!renderer_) return nullptr;
    // GetIO belongs to the current context, so the renderer's has to be chosen before the key map
    // is written.
    ImGui::SetCurrentContext(renderer_->impl().imgui);
    ImGuiIO& io = ImGui::GetIO();
    // These entries are indices into KeysDown, which Handle fills by scancode. Keycodes here would
    // point at the wrong keys.
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    return renderer_;
}

Vec2 SdlInput::ToInput(int x, int y) const {
    int ww = 1, wh = 1;
    renderer_->impl().window.WindowSize(ww, wh);
    // Window units to drawable pixels (they differ on high-DPI screens), y flipped.
    const Vec2 scale = screen_ / Vec2(std::max(ww, 1), std::max(wh, 1));
    // In an 800x600 window with a 1600x1200 drawable, (100, 50) becomes (200, 1100). The floor of
    // 1 above avoids dividing by zero.
    return Vec2(static_cast<float>(x) * scale.x, screen_.y - static_cast<float>(y) * scale.y);
}

// SDL gives touches as fractions of the window, so no window size is needed: (0.5, 0.25) on
// 1600x1200 becomes (800, 900).
Vec2 SdlInput::FingerToInput(float x, float y) const { return Vec2(x * screen_.x, (1 - y) * screen_.y); }

bool SdlInput::editing() const { return static_cast<bool>(renderer_->impl().ui.editing); }

// Returns true when a field takes the tap. `topLeft` counts y downwards, as ScreenRect does, and
// where fields overlap the first in the list wins.
bool SdlInput::TapField(Vec2 topLeft) {
    UiPass& pass = renderer_->impl().ui;
    if (UiSystem* ui = world().System<UiSystem>()) {
        for (InputField* field : ui->inputFields()) {
            const UiRect* rect = field->gameObject().Get<UiRect>();
            if (rect && rect->ScreenRect(screen_).Contains(topLeft)) {
                // A second tap in the field being edited must not restart it, as BeginEdit would
                // replace the typed text with the field's old one.
                if (pass.editing.Get() != field) pass.BeginEdit(field);
                // SDL sends the text events that Handle passes to ImGui only while text input is
                // on, and on a phone this also brings up the keyboard.
                SDL_StartTextInput();
                return true;
            }
        }
    }
    // A tap elsewhere ends typing (the edit is dropped, as a cancelled field does).
    if (pass.editing) {
        pass.BeginEdit(nullptr);
        SDL_StopTextInput();
    }
    return false;
}

void SdlInput::Handle(const SDL_Event& e) {
    // A scripted run ignores the real mouse and fingers, so they cannot disturb the script.
    // Window, key and text events are still handled.
    const bool pointer = !scripted_;
    switch (e.type) {
        case SDL_QUIT: input_.CloseRequested(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) input_.CloseRequested();
            // Minimising can also bring a loss of focus, so input_ may be told the same thing
            // twice in a row.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                input_.FocusChanged(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                input_.FocusChanged(true);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: input_.FocusChanged(false); break;
        case SDL_APP_DIDENTERFOREGROUND: input_.FocusChanged(true); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode key = e.key.keysym.scancode;
            ImGuiIO& io = ImGui::GetIO();
            // KeysDown has a fixed length, and a scancode beyond it would write past the end.
            if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[key] = down;
            if (!down || key != SDL_SCANCODE_ESCAPE) break;
            // Escape leaves a field being typed in; otherwise it quits.
            if (editing()) renderer_->impl().ui.BeginEdit(nullptr);
            else input_.EscapePressed();
            break;
        }
        case SDL_TEXTINPUT: ImGui::GetIO().AddInputCharactersUTF8(e.text.text); break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as made-up mouse events under this id. They are dropped
            // here and for the buttons, or a finger would count twice, once as a mouse.
            if (pointer && e.motion.which != SDL_TOUCH_MOUSEID)
                input_.MouseMoved(ToInput(e.motion.x, e.motion.y),
                                  Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!pointer || e.button.which == SDL_TOUCH_MOUSEID) break;
            // Buttons are numbered 0 left, 1 right and 2 middle. Others are passed on as -1.
            const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                          : e.button.button == SDL_BUTTON_RIGHT  ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            input_.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, ToInput(e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL:
            // Positive steps turn away from the player, whichever way the system flips them.
            if (pointer)
                input_.Wheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            break;
        case SDL_FINGERDOWN:
            // The finger's id goes along with each touch event, so that several fingers can be
            // told apart.
            if (pointer) input_.FingerDown(static_cast<int64_t>(e.tfinger.fingerId), FingerToInput(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (pointer) input_.FingerMoved(static_cast<int64_t>(e.tfinger.fingerId), FingerToInput(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (pointer) input_.FingerUp(static_cast<int64_t>(e.tfinger.fingerId), FingerToInput(e.tfinger.x, e.tfinger.y));
            break;
        default: break;
    }
}

void SdlInput::PollInput() {
    if (!Attach()) return;
    ImGui::SetCurrentContext(renderer_->impl().imgui);
    // Set before the events are read, since converting positions and hit-testing fields both use
    // it.
    screen_ = renderer_->drawableSize();
    world().input.screenSize = screen_;
    if (!scripted_) input_.BeginFrame(screen_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    // The held keys, EndFrame and the stick below belong to live input, just as BeginFrame above
    // does.
    if (scripted_) return;
    // A hidden or minimised window shows nothing: wait on the events (not spinning frames) until
    // it is back or the app is asked to quit. The clocks stand still meanwhile (it lost focus).
    while (renderer_->impl().window.Hidden() && !world().quitRequested())
        if (SDL_WaitEventTimeout(&e, 500)) Handle(e);

    // Typing into a field keeps the letters away from the game.
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    HeldKeys keys;
    // While a field is edited `keys` keeps its default values, so the letters typed do not steer.
    if (!editing()) {
        keys.leftAlt = k[SDL_SCANCODE_LALT];
        keys.leftControl = k[SDL_SCANCODE_LCTRL];
        keys.escape = k[SDL_SCANCODE_ESCAPE];
        keys.f3 = k[SDL_SCANCODE_F3];
        // Opposite keys cancel out to 0, and holding both D and the right arrow still gives 1, not
        // 2.
        keys.direction.x = static_cast<float>((k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) - (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]));
        keys.direction.y = static_cast<float>((k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) - (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]));
    }
    // Closes the frame after the events, including those read while the window was hidden, so they
    // all count towards it.
    input_.EndFrame(keys);

    const FloatingStick& stick = input_.stick();
    StickVisual& visual = renderer_->impl().stick;
    visual.shown = stick.engaged();
    visual.radius = stick.radius;
    // The stick counts y upwards and the renderer downwards: 300 on a screen 1200 high becomes
    // 900.
    visual.centre = Vec2(stick.centre().x, screen_.y - stick.centre().y);
    visual.knob = Vec2(stick.knob().x, screen_.y - stick.knob().y);
}

}  // namespace bs
