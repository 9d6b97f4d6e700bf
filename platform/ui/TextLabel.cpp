/*
 * Exposes the label's text, size and alignment after the shared graphic fields, and registers the
 * type.
 */
#include "platform/ui/TextLabel.h"

namespace bs {

void TextLabel::Describe(TypeBuilder<TextLabel>& t) {
    DescribeGraphic(t);
    t.Field("text", &TextLabel::text).Field("fontSize", &TextLabel::fontSize).Field("alignment", &TextLabel::alignment);
}
BS_REGISTER_COMPONENT(TextLabel)

}  // namespace bs
