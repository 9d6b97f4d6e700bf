/*
 * Exposes alpha as a data field and registers the component type.
 */
#include "platform/ui/FadeGroup.h"

namespace bs {

void FadeGroup::Describe(TypeBuilder<FadeGroup>& t) { t.Field("alpha", &FadeGroup::alpha); }
BS_REGISTER_COMPONENT(FadeGroup)

}  // namespace bs
