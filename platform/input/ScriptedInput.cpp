#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <array>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {
namespace {
// Pointer axes read like a desktop mouse's: a tenth of the motion in pixels.
constexpr float kPointerAxisScale = 0.1f;

// Entries that become the first touch (a drag with the middle button is a mouse drag only).
bool IsTouch(const ScriptEntry& e) {
    return e.action == ScriptAction::Tap || e.action == ScriptAction::Hold ||
           (e.action == ScriptAction::Drag && e.button == 0);
}
// Entries played with a stage of their own rather than by their time window: pointer contacts,
// and keys and wheel turns that last one frame.
bool IsStaged(const ScriptEntry& e) {
    return e.action == ScriptAction::Tap || e.action == ScriptAction::Hold || e.action == ScriptAction::Drag ||
           e.action == ScriptAction::Wheel || (e.action == ScriptAction::Key && e.duration == 0);
}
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
        if (IsStaged(e)) {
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
    in.joystick = Vec2(0);
    in.mouseX = in.mouseY = in.scrollWheel = 0;
    std::array<bool, static_cast<int>(Key::Count)> keys{};
    // Motion of a middle-button drag, read on the pointer axes when no touch moves them.
    bool middleMoved = false;
    Vec2 middleDelta{0};

    for (size_t i = 0; i < tracks_.size(); ++i) {
        const ScriptEntry& e = script_.entries[i];
        Track& t = tracks_[i];
        const bool inWindow = now >= e.start && now < e.start + e.duration;
        switch (e.action) {
            case ScriptAction::Stick:
                if (inWindow) in.joystick += e.from;
                continue;
            case ScriptAction::Key: {
                bool held = inWindow;
                if (e.duration == 0 && t.stage == Stage::Waiting && now >= e.start) {
                    held = true;
                    t.stage = Stage::Done;
                }
                if (held) {
                    keys[static_cast<int>(e.key)] = true;
                    // Escape ends the app, as it does at the keyboard.
                    if (e.key == Key::Escape) w.RequestQuit();
                }
                continue;
            }
            case ScriptAction::Wheel:
                if (t.stage == Stage::Waiting && now >= e.start) {
                    in.scrollWheel += e.wheel;
                    t.stage = Stage::Done;
                }
                continue;
            default:
                break;
        }
        if (t.stage == Stage::Done || now < e.start) continue;
        const bool touch = IsTouch(e);
        if (touch && in.touchCount == Input::kMaxTouches) continue;

        // Where the contact is this frame, and how it changed.
        TouchPhase phase;
        Vec2 position, delta{0};
        if (t.stage == Stage::Waiting) {
            t.stage = Stage::Down;
            t.beganFrame = frame;
            // A drag lands on its start point, however late the frame comes.
            t.lastPoint = StartOf(e);
            phase = TouchPhase::Began;
            position = ToInput(t.lastPoint);
        } else {
            // A contact always stays down for at least one frame after the one it began on.
            const bool ends = frame > t.beganFrame && (e.action == ScriptAction::Tap || now >= e.start + e.duration);
            Vec2 p = ends ? EndOf(e) : PointOf(e, now);
            delta = ToInput(p) - ToInput(t.lastPoint);
            t.lastPoint = p;
            position = ToInput(p);
            if (ends) {
                phase = TouchPhase::Ended;
                t.stage = Stage::Done;
            } else {
                phase = delta == Vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }

        if (!touch) {
            // The middle button alone: held from the first frame to the last, as a mouse is.
            in.mousePosition = position;
            in.mouseHeld[2] = phase != TouchPhase::Ended;
            in.mouseDown[2] = in.mouseDown[2] || phase == TouchPhase::Began;
            in.mouseUp[2] = in.mouseUp[2] || phase == TouchPhase::Ended;
            middleDelta += delta;
            middleMoved = true;
            continue;
        }
        if (phase == TouchPhase::Began && e.action == ScriptAction::Tap)
            if (auto* ui = w.System<UiSystem>()) t.onButton = ui->Tap(position) != nullptr;
        if (t.onButton) continue;
        Touch& out = in.touches[in.touchCount];
        out.fingerId = static_cast<int>(i);
        out.phase = phase;
        out.position = position;
        out.deltaPosition = delta;
        if (phase == TouchPhase::Began && in.touchCount == 0) in.firstTouchBeganSinceStep = true;
        ++in.touchCount;
    }
    in.joystick = glm::clamp(in.joystick, Vec2(-1), Vec2(1));
    in.SetKeys(keys);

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
    } else if (middleMoved) {
        in.mouseX = middleDelta.x * kPointerAxisScale;
        in.mouseY = middleDelta.y * kPointerAxisScale;
    }
}

BS_REGISTER_SUBSYSTEM(ScriptedInput, ScriptedInput)

}  // namespace bs
