#include "platform/input/ScriptedInput.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {
namespace {
// Pointer axes read like a desktop mouse's: a tenth of the motion in pixels.
constexpr float kPointerAxisScale = 0.1f;

bool IsTouch(ScriptAction a) { return a == ScriptAction::Tap || a == ScriptAction::Hold || a == ScriptAction::Drag; }
}  // namespace

ScriptedInput::ScriptedInput(World& world, InputScript script)
    : Subsystem(world), script_(std::move(script)), tracks_(script_.entries.size()) {}

std::unique_ptr<ScriptedInput> ScriptedInput::Make(World& world, const WorldConfig& config) {
    if (config.inputScript.empty()) return nullptr;
    InputScript script;
    std::string error;
    if (!ParseInputScript(config.inputScript, script, error)) {
        // The app checks the script before it makes the world; this only guards other callers.
        log::Error(error);
        return nullptr;
    }
    return std::make_unique<ScriptedInput>(world, std::move(script));
}

bool ScriptedInput::finished() const {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const ScriptEntry& e = script_.entries[i];
        if (IsTouch(e.action)) {
            if (tracks_[i].stage != Stage::Done) return false;
        } else if (world().time.unscaledTime < e.start + e.duration) {
            return false;
        }
    }
    return true;
}

Vec2 ScriptedInput::ToInput(Vec2 p) const { return Vec2(p.x, world().input.screenSize.y - p.y); }

Vec2 ScriptedInput::StartOf(const ScriptEntry& e) const {
    return e.hasPoint ? e.from : world().input.screenSize * 0.5f;
}

Vec2 ScriptedInput::EndOf(const ScriptEntry& e) const {
    if (e.action != ScriptAction::Drag) return StartOf(e);
    return e.hasPoint ? e.to : StartOf(e) + e.to;
}

Vec2 ScriptedInput::PointOf(const ScriptEntry& e, double now) const {
    if (e.action != ScriptAction::Drag) return StartOf(e);
    double t = e.duration > 0 ? (now - e.start) / e.duration : 1.0;
    t = std::clamp(t, 0.0, 1.0);
    return glm::mix(StartOf(e), EndOf(e), static_cast<float>(t));
}

void ScriptedInput::PollInput() {
    World& w = world();
    Input& in = w.input;
    const double now = w.time.unscaledTime;
    const long frame = w.time.frameCount;

    in.touchCount = 0;
    in.mouseDown.fill(false);
    in.mouseUp.fill(false);
    in.mouseHeld.fill(false);
    in.keys.fill(false);
    in.joystick = Vec2(0);
    in.mouseX = in.mouseY = in.scrollWheel = 0;

    for (size_t i = 0; i < tracks_.size(); ++i) {
        const ScriptEntry& e = script_.entries[i];
        Track& t = tracks_[i];
        const bool inWindow = now >= e.start && now < e.start + e.duration;
        switch (e.action) {
            case ScriptAction::Stick:
                if (inWindow) in.joystick += e.from;
                continue;
            case ScriptAction::Key:
                if (inWindow) {
                    in.keys[static_cast<int>(e.key)] = true;
                    // Escape ends the app, as it does at the keyboard.
                    if (e.key == Key::Escape) w.RequestQuit();
                }
                continue;
            default:
                break;
        }
        if (t.stage == Stage::Done || now < e.start) continue;
        if (in.touchCount == Input::kMaxTouches) continue;

        Touch& touch = in.touches[in.touchCount];
        touch.fingerId = static_cast<int>(i);
        if (t.stage == Stage::Waiting) {
            t.stage = Stage::Down;
            t.beganFrame = frame;
            // A drag lands on its start point, however late the frame comes.
            t.lastPoint = StartOf(e);
            touch.phase = TouchPhase::Began;
            touch.position = ToInput(t.lastPoint);
            touch.deltaPosition = Vec2(0);
            if (in.touchCount == 0) in.firstTouchBeganSinceStep = true;
            if (e.action == ScriptAction::Tap)
                if (auto* ui = w.System<UiSystem>()) ui->Tap(touch.position);
        } else {
            // A touch always stays down for at least one frame after the one it began on.
            const bool ends = frame > t.beganFrame && (e.action == ScriptAction::Tap || now >= e.start + e.duration);
            Vec2 p = ends ? EndOf(e) : PointOf(e, now);
            Vec2 delta = ToInput(p) - ToInput(t.lastPoint);
            t.lastPoint = p;
            touch.position = ToInput(p);
            touch.deltaPosition = delta;
            if (ends) {
                touch.phase = TouchPhase::Ended;
                t.stage = Stage::Done;
            } else {
                touch.phase = delta == Vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        ++in.touchCount;
    }
    in.joystick = glm::clamp(in.joystick, Vec2(-1), Vec2(1));

    // The first touch doubles as the left mouse button.
    if (in.touchCount > 0) {
        const Touch& first = in.touches[0];
        in.mousePosition = first.position;
        in.mouseHeld[0] = first.phase != TouchPhase::Ended;
        in.mouseDown[0] = first.phase == TouchPhase::Began;
        in.mouseUp[0] = first.phase == TouchPhase::Ended;
        if (first.phase != TouchPhase::Began) {
            in.mouseX = first.deltaPosition.x * kPointerAxisScale;
            in.mouseY = first.deltaPosition.y * kPointerAxisScale;
        }
    }
}

BS_REGISTER_SUBSYSTEM(ScriptedInput, -100)

}  // namespace bs
