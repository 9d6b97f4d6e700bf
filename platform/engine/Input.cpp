#include "platform/engine/Input.h"

namespace bs {

float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse X") return mouseX;
    if (name == "Mouse Y") return mouseY;
    if (name == "Mouse ScrollWheel") return scrollWheel;
    return 0;
}

}  // namespace bs
