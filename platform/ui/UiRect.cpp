#include "platform/ui/UiRect.h"

#include "platform/ui/WorldPanel.h"

namespace bs {

Rect UiRect::Layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                    Vec2 sizeDelta) {
    // Work in the parent's frame with y up from its bottom-left corner, then flip to y down.
    Vec2 parentSize{parent.w, parent.h};
    Vec2 lo = anchorMin * parentSize, hi = anchorMax * parentSize;
    Vec2 size = (hi - lo) + sizeDelta;
    Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
    Vec2 lowerLeft = pivotAt - size * pivot;
    return Rect{parent.x + lowerLeft.x, parent.y + parent.h - (lowerLeft.y + size.y), size.x, size.y};
}

Rect UiRect::ScreenRect(Vec2 screenSize) const {
    SceneObject& self = gameObject();
    // A panel's own rectangle hangs on its projected point; its children lay out inside it.
    if (auto* panel = self.Get<WorldPanel>()) {
        Vec2 size = sizeDelta * panel->scale;
        Vec2 c = panel->screenPoint() + anchoredPosition * Vec2(1, -1) * panel->scale;
        return Rect{c.x - size.x * pivot.x, c.y - size.y * (1 - pivot.y), size.x, size.y};
    }
    Rect parent{0, 0, screenSize.x, screenSize.y};
    for (SceneObject* p = self.parent(); p; p = p->parent()) {
        if (auto* r = p->Get<UiRect>()) {
            parent = r->ScreenRect(screenSize);
            break;
        }
    }
    return Layout(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
    t.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("sizeDelta", &UiRect::sizeDelta);
}
BS_REGISTER_COMPONENT(UiRect)

}  // namespace bs
