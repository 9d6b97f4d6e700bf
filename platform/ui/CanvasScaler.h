#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Scales the whole screen-space UI with the screen: the UI is laid out for
/// `referenceResolution`, and on another screen every offset, size and text grows or shrinks by
///   (w / refW)^(1 - match) * (h / refH)^match
/// so a phone's full resolution shows the same layout as the reference, only sharper. `match` 0
/// follows the width, 1 the height, 0.5 goes halfway (in log terms), which keeps both portrait
/// and landscape readable. On a screen narrower than the reference's shape that can leave the
/// canvas too narrow for a layout drawn across the reference's width: `minimumWidth` (reference
/// units, 0 for none) lowers the scale until that much fits across. One per scene; without one
/// the UI is in raw pixels.
///
/// `screenSize` is the part of the screen the UI lays out in: the safe area, inside the notch
/// and the home bar (Input::safeInsets).
class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{540, 960};
    float matchWidthOrHeight = 0.5f;
    float minimumWidth = 0;

    float ScaleFor(Vec2 screenSize) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<CanvasScaler>& t);
};

}  // namespace bs
