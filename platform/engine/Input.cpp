/*
 * Maps key names and axis names to their values by exact, case-sensitive comparison.
 */
#include "platform/engine/Input.h"

#include <utility>

namespace bs {

bool KeyFromName(std::string_view name, Key& out) {
    // Each accepted spelling needs its own row: "f3" and "F3" match, "ESC" does not.
    static constexpr std::pair<std::string_view, Key> kKeys[] = {
        {"LeftAlt", Key::LeftAlt}, {"lalt", Key::LeftAlt},   {"LeftControl", Key::LeftControl},
        {"lctrl", Key::LeftControl}, {"Escape", Key::Escape}, {"esc", Key::Escape},
        {"F3", Key::F3},           {"f3", Key::F3}};
    for (auto& [n, k] : kKeys)
        if (n == name) {
            out = k;
            return true;
        }
    // `out` keeps its old value on a miss.
    return false;
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse X") return mouseX;
    if (name == "Mouse Y") return mouseY;
    if (name == "Mouse ScrollWheel") return scrollWheel;
    return 0;
}

}  // namespace bs
