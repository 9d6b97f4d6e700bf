#include "platform/ui/UiRect.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiSystem.h"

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

namespace {
struct Placed {
    Rect rect;
    Vec2 scale;  // every scale applied on the way down, for sizes and offsets of children
};

// The part of the screen root rectangles lay out in: inside the notch and the home bar.
Rect SafeArea(const UiRect& r, Vec2 screenSize) {
    const ScreenInsets& in = r.world().input.safeInsets;
    const float w = std::max(0.0f, screenSize.x - in.left - in.right), h = std::max(0.0f, screenSize.y - in.top - in.bottom);
    return Rect{in.left, in.top, w, h};
}

float CanvasScale(const UiRect& r, Vec2 screenSize) {
    const UiSystem* ui = r.world().System<UiSystem>();
    const CanvasScaler* scaler = ui ? ui->canvasScaler() : nullptr;
    const Rect safe = SafeArea(r, screenSize);
    return scaler ? scaler->ScaleFor(Vec2(safe.w, safe.h)) : 1.0f;
}

Placed Place(const UiRect& r, Vec2 screenSize, float canvasScale) {
    const SceneObject& self = r.gameObject();
    Vec2 own{self.localScale().x, self.localScale().y};
    Rect laid;
    Vec2 inherited{1};
    // A panel's own rectangle hangs on its projected point; its children lay out inside it.
    if (auto* panel = self.Get<WorldPanel>()) {
        inherited = Vec2(panel->scale * canvasScale);
        Vec2 size = r.sizeDelta * inherited;
        Vec2 c = panel->screenPoint() + r.anchoredPosition * Vec2(1, -1) * inherited;
        laid = Rect{c.x - size.x * r.pivot.x, c.y - size.y * (1 - r.pivot.y), size.x, size.y};
    } else {
        Rect parent = SafeArea(r, screenSize);
        inherited = Vec2(canvasScale);
        for (SceneObject* p = self.parent(); p; p = p->parent()) {
            if (auto* pr = p->Get<UiRect>()) {
                Placed pp = Place(*pr, screenSize, canvasScale);
                parent = pp.rect;
                inherited = pp.scale;
                break;
            }
        }
        if (r.wide && screenSize.x > screenSize.y)
            laid = UiRect::Layout(parent, r.wideAnchor, r.wideAnchor, r.widePivot, r.widePosition * inherited,
                                  r.wideSize * inherited);
        else
            laid = UiRect::Layout(parent, r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition * inherited,
                                  r.sizeDelta * inherited);
    }
    if (own == Vec2(1)) return {laid, inherited};
    // The object's own scale grows or shrinks the rectangle about its pivot (a pop, a pulse).
    Vec2 pivotAt{laid.x + laid.w * r.pivot.x, laid.y + laid.h * (1 - r.pivot.y)};
    Vec2 size{laid.w * own.x, laid.h * own.y};
    return {Rect{pivotAt.x - size.x * r.pivot.x, pivotAt.y - size.y * (1 - r.pivot.y), size.x, size.y}, inherited * own};
}
}  // namespace

Rect UiRect::ScreenRect(Vec2 screenSize) const { return Place(*this, screenSize, CanvasScale(*this, screenSize)).rect; }

Vec2 UiRect::ScreenScale(Vec2 screenSize) const {
    return Place(*this, screenSize, CanvasScale(*this, screenSize)).scale;
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
    t.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("sizeDelta", &UiRect::sizeDelta)
        .Field("wide", &UiRect::wide)
        .Field("wideAnchor", &UiRect::wideAnchor)
        .Field("widePivot", &UiRect::widePivot)
        .Field("widePosition", &UiRect::widePosition)
        .Field("wideSize", &UiRect::wideSize);
}
BS_REGISTER_COMPONENT(UiRect)

}  // namespace bs
