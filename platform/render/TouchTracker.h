#pragma once
#include <array>
#include <cstdint>

#include "platform/engine/Input.h"

namespace bs {

/// Turns pointer events (fingers, or the mouse standing in for the first finger) into the
/// per-frame touches of Input: Began on the first frame a contact is reported, then Moved or
/// Stationary, Ended on the frame it lifts (after which it is gone). A press and release within
/// one frame still reports Began, then Ended the frame after, so quick taps are never lost.
/// Positions are input coordinates (pixels, origin bottom-left). A contact pressed on a UI
/// button belongs to the button: it is tracked (so its release can click) but never reported
/// as a touch, so tapping "tune" on the title screen does not start the round.
class TouchTracker {
public:
    void Press(int64_t id, Vec2 position, bool onButton = false);
    void Move(int64_t id, Vec2 position);
    void Release(int64_t id, Vec2 position);
    /// Drops every contact at once (the window lost focus): they end this frame.
    void ReleaseAll();

    /// Writes this frame's touches (count, list, the first-touch latch) and moves the contacts
    /// on to the next frame.
    void WriteFrame(Input& input);

    int contactCount() const { return count_; }

private:
    struct Contact {
        int64_t id = 0;
        int fingerId = 0;
        Vec2 position{0};
        Vec2 reported{0};
        bool reportedOnce = false;
        bool released = false;
        bool onButton = false;
        // Whether this frame's report was its Ended one (it goes after the frame).
        bool ending = false;
    };
    int Find(int64_t id) const;

    // In order of pressing; entries after count_ are unused.
    std::array<Contact, Input::kMaxTouches> contacts_{};
    int count_ = 0;
};

}  // namespace bs
