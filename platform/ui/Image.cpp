/*
 * Adds the sprite field to the shared graphic fields and registers the type.
 */
#include "platform/ui/Image.h"

namespace bs {

void Image::Describe(TypeBuilder<Image>& t) {
    DescribeGraphic(t);
    t.Field("sprite", &Image::sprite);
}
BS_REGISTER_COMPONENT(Image)

}  // namespace bs
