#pragma once
#include <string_view>

#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

namespace bs {

class World;

/// Immediate-mode drawing for overlay steps (OnOverlay): each call records one item for this
/// frame's overlay; outside an overlay step a call does nothing.
namespace gui {

struct GuiStyle {
    TextAlign alignment = TextAlign::UpperLeft;
    float fontSize = 24;
    Color textColor{1, 1, 1, 1};
};

void Label(World& world, Rect rect, std::string_view text, const GuiStyle& style);

}  // namespace gui
}  // namespace bs
