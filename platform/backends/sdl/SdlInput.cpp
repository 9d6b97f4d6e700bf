#include "platform/backends/BackendGuard.h"

#include "platform/backends/sdl/SdlInput.h"

#include <algorithm>

#include <imgui.h>

#include "platform/backends/render/RendererImpl.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace bs {
namespace {

constexpr int64_t kMouseId = -1;
// Pointer axes read like a desktop mouse's: a tenth of the motion in pixels.
constexpr float kPointerAxisScale = 0.1f;
// A press that travels further than this is a drag, not a tap.
constexpr float kTapSlop = 24;

}  // namespace

std::unique_ptr<SdlInput> SdlInput::Make(World& world, const WorldConfig& config) {
    if (config.headless) return nullptr;
    return std::make_unique<SdlInput>(world, !config.inputScript.empty());
}

Renderer* SdlInput::Attach() {
    if (renderer_) return renderer_;
    renderer_ = world().System<Renderer>();
    if (!renderer_) return nullptr;
    ImGui::SetCurrentContext(renderer_->impl().imgui);
    ImGuiIO& io = ImGui::GetIO();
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
    const Vec2 scale = screen_ / Vec2(std::max(ww, 1), std::max(wh, 1));
    return Vec2(static_cast<float>(x) * scale.x, screen_.y - static_cast<float>(y) * scale.y);
}

Vec2 SdlInput::FingerToInput(float x, float y) const { return Vec2(x * screen_.x, (1 - y) * screen_.y); }

void SdlInput::PointerPressed(int64_t id, Vec2 p) {
    touches_.Press(id, p);
    if (!haveFirst_) {
        haveFirst_ = true;
        firstId_ = id;
        pressedAt_ = p;
    }
    // The stick follows the first finger down, unless it landed on a button.
    if (stickTracking_) return;
    UiSystem* ui = world().System<UiSystem>();
    const Vec2 topLeft(p.x, screen_.y - p.y);
    if (ui && ui->ButtonAt(topLeft)) return;
    stick_.radius = 0.11f * std::min(screen_.x, screen_.y);
    stick_.Begin(p);
    stickOwner_ = id;
    stickTracking_ = true;
}

void SdlInput::PointerReleased(int64_t id, Vec2 p) {
    touches_.Release(id, p);
    if (stickTracking_ && id == stickOwner_) {
        stick_.End();
        stickTracking_ = false;
    }
    if (!haveFirst_ || id != firstId_) return;
    haveFirst_ = false;
    if (glm::length(p - pressedAt_) > kTapSlop) return;
    // A tap: a field under it takes the keyboard, else the top-most button under it clicks.
    UiSystem* ui = world().System<UiSystem>();
    if (!ui) return;
    const Vec2 topLeft(p.x, screen_.y - p.y);
    UiPass& pass = renderer_->impl().ui;
    for (InputField* field : ui->inputFields()) {
        const UiRect* rect = field->gameObject().Get<UiRect>();
        if (rect && rect->ScreenRect(screen_).Contains(topLeft)) {
            if (pass.editing.Get() != field) pass.BeginEdit(field);
            SDL_StartTextInput();
            return;
        }
    }
    if (pass.editing) {
        pass.BeginEdit(nullptr);
        SDL_StopTextInput();
    }
    ui->Tap(p);
}

void SdlInput::FeedTextKey(SDL_Scancode key, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[key] = down;
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: world().RequestQuit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) world().RequestQuit();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                world().SetPaused(true);
                touches_.ReleaseAll();
                stick_.End();
                stickTracking_ = haveFirst_ = false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                world().SetPaused(false);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: world().SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: world().SetPaused(false); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            FeedTextKey(e.key.keysym.scancode, down);
            if (renderer_->impl().ui.editing) {
                if (down && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) renderer_->impl().ui.BeginEdit(nullptr);
                break;  // typing goes to the field, not the game
            }
            if (down && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) world().RequestQuit();
            break;
        }
        case SDL_TEXTINPUT: ImGui::GetIO().AddInputCharactersUTF8(e.text.text); break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseMotion_ += Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            if (!scripted_) {
                world().input.mousePosition = ToInput(e.motion.x, e.motion.y);
                touches_.Move(kMouseId, world().input.mousePosition);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || scripted_) break;
            const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b < 0) break;
            Input& in = world().input;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            in.mousePosition = ToInput(e.button.x, e.button.y);
            in.mouseHeld[b] = down;
            (down ? in.mouseDown : in.mouseUp)[b] = true;
            // The mouse stands in for the first finger only while no finger is down.
            if (b == 0 && fingersDown_ == 0) {
                if (down) PointerPressed(kMouseId, in.mousePosition);
                else PointerReleased(kMouseId, in.mousePosition);
            }
            break;
        }
        case SDL_MOUSEWHEEL: wheel_ += static_cast<float>(e.wheel.y); break;
        case SDL_FINGERDOWN:
            if (scripted_) break;
            ++fingersDown_;
            PointerPressed(static_cast<int64_t>(e.tfinger.fingerId), FingerToInput(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (scripted_) break;
            touches_.Move(static_cast<int64_t>(e.tfinger.fingerId), FingerToInput(e.tfinger.x, e.tfinger.y));
            if (stickTracking_ && stickOwner_ == static_cast<int64_t>(e.tfinger.fingerId))
                stick_.Drag(FingerToInput(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (scripted_) break;
            fingersDown_ = std::max(0, fingersDown_ - 1);
            PointerReleased(static_cast<int64_t>(e.tfinger.fingerId), FingerToInput(e.tfinger.x, e.tfinger.y));
            break;
        default: break;
    }
}

void SdlInput::PollInput() {
    if (!Attach()) return;
    ImGui::SetCurrentContext(renderer_->impl().imgui);
    screen_ = renderer_->drawableSize();
    Input& in = world().input;
    in.screenSize = screen_;
    mouseMotion_ = Vec2(0);
    wheel_ = 0;
    if (!scripted_) {
        in.mouseDown.fill(false);
        in.mouseUp.fill(false);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (scripted_) return;
    if (stickTracking_ && stickOwner_ == kMouseId) stick_.Drag(in.mousePosition);

    touches_.WriteFrame(in);
    in.mouseX = mouseMotion_.x * kPointerAxisScale;
    in.mouseY = mouseMotion_.y * kPointerAxisScale;
    in.scrollWheel = wheel_;

    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const bool typing = static_cast<bool>(renderer_->impl().ui.editing);
    in.keys[static_cast<int>(Key::LeftAlt)] = !typing && keys[SDL_SCANCODE_LALT];
    in.keys[static_cast<int>(Key::LeftControl)] = !typing && keys[SDL_SCANCODE_LCTRL];
    in.keys[static_cast<int>(Key::Escape)] = keys[SDL_SCANCODE_ESCAPE];
    Vec2 axis(0);
    if (!typing) {
        axis.x = static_cast<float>((keys[SDL_SCANCODE_D] || keys[SDL_SCANCODE_RIGHT]) - (keys[SDL_SCANCODE_A] || keys[SDL_SCANCODE_LEFT]));
        axis.y = static_cast<float>((keys[SDL_SCANCODE_W] || keys[SDL_SCANCODE_UP]) - (keys[SDL_SCANCODE_S] || keys[SDL_SCANCODE_DOWN]));
    }
    if (glm::length(axis) > 1) axis = glm::normalize(axis);
    in.joystick = glm::clamp(axis + stick_.value(), Vec2(-1), Vec2(1));

    StickVisual& visual = renderer_->impl().stick;
    visual.shown = stick_.engaged();
    visual.radius = stick_.radius;
    visual.centre = Vec2(stick_.centre().x, screen_.y - stick_.centre().y);
    visual.knob = Vec2(stick_.knob().x, screen_.y - stick_.knob().y);
}

BS_REGISTER_SUBSYSTEM(SdlInput, SdlInput::kOrder)

}  // namespace bs
