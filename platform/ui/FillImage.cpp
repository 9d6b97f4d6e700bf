/*
 * Describes a partly drawn image: the shared graphic fields, then sprite and fill settings.
 */
#include "platform/ui/FillImage.h"

namespace bs {

void FillImage::Describe(TypeBuilder<FillImage>& t) {
    DescribeGraphic(t);
    // The cast is needed because &Image::sprite is a pointer to a member of Image, not of
    // FillImage.
    t.Field("sprite", static_cast<std::string FillImage::*>(&Image::sprite))
        .Field("fillAmount", &FillImage::fillAmount)
        .Field("fillMethod", &FillImage::fillMethod);
}
BS_REGISTER_COMPONENT(FillImage)

}  // namespace bs
