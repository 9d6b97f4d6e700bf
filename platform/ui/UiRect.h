#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// A screen rectangle in pixels: top-left origin, y down (the renderer's convention).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Screen-space placement of a UI object inside its parent's rectangle (for a root the screen's
/// safe area, inside a notch or a home bar (Input::safeInsets); the panel's rectangle under a
/// WorldPanel).
///
/// Anchors, pivot and anchoredPosition use the parent's bottom-left as origin with y up, the
/// way designers lay out UI: anchorMin (0,0) + anchorMax (1,1) stretches over the parent,
/// (0.5,1) pins to the top centre. The rectangle's size is the anchors' span plus sizeDelta; the
/// pivot (0..1 inside the rectangle) sits at the anchors' point plus anchoredPosition.
class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100};
    /// A second placement for screens wider than tall, used when `wide` is set: the same rules
    /// with one anchor point (anchorMin = anchorMax = wideAnchor), its own pivot, position and
    /// size. A panel that sits across the top of a tall screen can keep to a corner of a wide one.
    bool wide = false;
    Vec2 wideAnchor{0.5f};
    Vec2 widePivot{0.5f};
    Vec2 widePosition{0};
    Vec2 wideSize{100};

    /// This rectangle on a screen of `screenSize` pixels, following the parents' UiRects.
    /// The object's local scale (x, y) scales it about its pivot; the scales of the parents (and
    /// a WorldPanel's scale, and the scene's CanvasScaler) scale its offsets and size too.
    Rect ScreenRect(Vec2 screenSize) const;
    /// The product of those scales: what text drawn in the rectangle is scaled by.
    Vec2 ScreenScale(Vec2 screenSize) const;

    /// The layout rule alone: the rectangle of a child with these values inside `parent`.
    static Rect Layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                       Vec2 anchoredPosition, Vec2 sizeDelta);

    static void Describe(TypeBuilder<UiRect>& t);
};

}  // namespace bs
