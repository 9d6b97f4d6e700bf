#pragma once
#include <array>
#include <string_view>

#include "platform/engine/Math.h"

namespace bs {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { LeftAlt, LeftControl, Escape, F3, Count };

/// The key of a name as data files and input scripts write it: LeftAlt or lalt, LeftControl or
/// lctrl, Escape or esc, F3 or f3. False for any other name.
bool KeyFromName(std::string_view name, Key& out);

/// What the player does this frame, written by an input source (SDL or a script) at the start of
/// the frame and read by the game. Positions in pixels, origin bottom-left.
/// How far in from each edge of the screen a notch, rounded corners or a home bar reach, in
/// pixels: the UI is laid out inside them.
struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

struct Input {
    static constexpr int kMaxTouches = 10;
    int touchCount = 0;
    std::array<Touch, kMaxTouches> touches{};
    /// Set when the first touch began at any time since the previous fixed step (so that a tap
    /// in a frame without a fixed step still counts in the next one). Cleared after each step.
    bool firstTouchBeganSinceStep = false;

    std::array<bool, 3> mouseHeld{};
    std::array<bool, 3> mouseDown{};
    std::array<bool, 3> mouseUp{};
    Vec2 mousePosition{0};
    /// "Mouse X", "Mouse Y": pointer motion this frame; "Mouse ScrollWheel": wheel steps.
    float mouseX = 0, mouseY = 0, scrollWheel = 0;
    std::array<bool, static_cast<int>(Key::Count)> keys{};
    /// Keys that went down this frame (held now, not held the frame before).
    std::array<bool, static_cast<int>(Key::Count)> keysDown{};
    /// The on-screen or keyboard stick, each axis in -1..1.
    Vec2 joystick{0};
    Vec2 screenSize{1080, 1920};
    /// Set by the platform that knows them (a browser page); none elsewhere.
    ScreenInsets safeInsets;

    const Touch& GetTouch(int index) const { return touches[index]; }
    bool GetMouseButton(int button) const { return mouseHeld[button]; }
    bool GetMouseButtonDown(int button) const { return mouseDown[button]; }
    bool GetKey(Key key) const { return keys[static_cast<int>(key)]; }
    bool GetKeyDown(Key key) const { return keysDown[static_cast<int>(key)]; }
    /// Sets the held keys for this frame and, from the last frame's, the ones that went down.
    void SetKeys(const std::array<bool, static_cast<int>(Key::Count)>& held) {
        for (size_t i = 0; i < held.size(); ++i) keysDown[i] = held[i] && !keys[i];
        keys = held;
    }
    /// "Mouse X", "Mouse Y" or "Mouse ScrollWheel"; 0 for any other name.
    float GetAxis(std::string_view name) const;
};

}  // namespace bs
