#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Subsystem.h"
#include "platform/input/InputScript.h"

namespace bs {

/// Plays an input script into World::input at the start of every frame, from the world's
/// unscaled clock. Made only when the world's config carries a script. Touch points become
/// input touches (bottom-left origin, so a script point (x, y) arrives at (x, height - y)); the
/// first touch is mirrored as mouse button 0 and its motion as the pointer axes; a tap also taps
/// the UI (UiSystem::Tap) at its point on the frame it begins. A middle-button drag holds mouse
/// button 2 and moves the pointer and its axes, with no touch; a wheel entry sets "Mouse
/// ScrollWheel" for one frame. A held Escape key asks the world to quit, as the keyboard's does.
/// Sticks held at once add up (clamped to -1..1).
class ScriptedInput : public Subsystem {
public:
    ScriptedInput(World& world, InputScript script);
    static std::unique_ptr<ScriptedInput> Make(World& world, const WorldConfig& config);

    void PollInput() override;

    const InputScript& script() const { return script_; }
    /// True once every entry has ended (and its release frame has been written).
    bool finished() const;

private:
    // Per-entry playback state, parallel to script_.entries.
    enum class Stage : uint8_t { Waiting, Down, Done };
    struct Track {
        Stage stage = Stage::Waiting;
        int finger = -1;
        long beganFrame = 0;
        Vec2 lastPoint{0};
        // A tap that landed on a UI button: the button's, never reported as a touch.
        bool onButton = false;
    };

    Vec2 StartOf(const ScriptEntry& e) const;
    Vec2 EndOf(const ScriptEntry& e) const;
    Vec2 PointOf(const ScriptEntry& e, double now) const;
    Vec2 ToInput(Vec2 topLeftPoint) const;

    InputScript script_;
    std::vector<Track> tracks_;
};

}  // namespace bs
