#pragma once
#include "platform/ui/Image.h"

namespace bs {

enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<const char*, FillMethod> values[] = {
        {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}};
};

/// An image drawn only in part: a bar (horizontal from the left, vertical from the bottom) or a
/// pie (clockwise from the top) covering `fillAmount` (0..1) of it.
class FillImage : public Image {
public:
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;

    /// fillAmount clamped to 0..1.
    float clampedFill() const { return fillAmount < 0 ? 0.0f : fillAmount > 1 ? 1.0f : fillAmount; }

    static void Describe(TypeBuilder<FillImage>& t);
};

}  // namespace bs
