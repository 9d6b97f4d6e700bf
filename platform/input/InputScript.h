#pragma once
// Scripted input for headless runs, screenshots and tests.
//
// A script is a list of entries separated by spaces, tabs, new lines or ';'. Times are seconds
// of the world's unscaled clock; points are pixels with the origin at the TOP-LEFT of the screen
// and y going down (as read off a screenshot); a point left out means the screen centre.
//
//   tap@S                 a touch begins on the first frame whose time is >= S and ends on the
//   tap@S:x,y             next frame
//   hold@S:D              a touch held for D seconds (ends on the first frame at or past S + D,
//   hold@S:D:x,y          but never on the frame it began)
//   drag@S:x0,y0>x1,y1:D  a touch that moves in a straight line from (x0,y0) to (x1,y1) over D
//   drag@S:dx,dy:D        the same from the screen centre, by (dx, dy) pixels (may be negative)
//   drag@S:...:D:B        the same with pointer button B: 0 (the default: the first touch, which
//                         is also mouse button 0) or 2 (the middle button alone, no touch)
//   stick@S:dx,dy:D       the joystick held at (dx, dy), each in -1..1, for D seconds
//   key@S:Name:D          a key held for D seconds
//   key@S:Name            a key held for the one frame at or past S
//   wheel@S:dy            the scroll wheel turned by dy steps (positive: away from the player,
//                         which zooms in) on the one frame at or past S
//
// Key names: LeftAlt or lalt, LeftControl or lctrl, Escape or esc, F3 or f3 (KeyFromName).
// A drag's motion also reads on the pointer axes "Mouse X" and "Mouse Y" (a tenth of a pixel
// each), as a desktop mouse's does.
//
// Example: "tap@0.5 stick@1:0,1:2; drag@4:100,800>400,800:0.5 key@6:Escape:0.1"
// Orbit zoom with the middle button: "key@1:lalt:1 key@1:lctrl:1 drag@1:0,-200:1:2"
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace bs {

enum class ScriptAction { Tap, Hold, Drag, Stick, Key, Wheel };

struct ScriptEntry {
    ScriptAction action = ScriptAction::Tap;
    /// Start, in unscaled seconds.
    double start = 0;
    /// How long it lasts (0 for a tap: one frame down, released on the next; 0 for a key or a
    /// wheel entry: that one frame).
    double duration = 0;
    /// Touch point (tap, hold, drag start) or stick deflection.
    Vec2 from{0};
    /// Drag end point; for a drag without a point, the offset from the centre.
    Vec2 to{0};
    /// False when the entry named no point: the touch lands at the screen centre.
    bool hasPoint = false;
    Key key = Key::Escape;
    /// Pointer button of a drag: 0 (a touch, mirrored as mouse button 0) or 2 (middle, no touch).
    int button = 0;
    /// Wheel steps of a wheel entry.
    float wheel = 0;
    /// The entry as written, for messages.
    std::string text;
};

struct InputScript {
    std::vector<ScriptEntry> entries;
    /// Unscaled time at which the last entry is over.
    double EndTime() const;
};

/// Parses `text` into `out` (replacing its entries). On a malformed entry returns false and sets
/// `error` to one line that quotes the entry and says what is wrong with it.
bool ParseInputScript(std::string_view text, InputScript& out, std::string& error);

}  // namespace bs
