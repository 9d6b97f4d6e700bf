#include "platform/ui/ActiveToggle.h"

namespace bs {

void ActiveToggle::Toggle() {
    if (target) target->SetActive(!target->activeSelf());
}

void ActiveToggle::Show() {
    if (target) target->SetActive(true);
}

void ActiveToggle::Hide() {
    if (target) target->SetActive(false);
}

void ActiveToggle::Describe(TypeBuilder<ActiveToggle>& t) {
    t.Field("target", &ActiveToggle::target)
        .Entry("Toggle", &ActiveToggle::Toggle)
        .Entry("Show", &ActiveToggle::Show)
        .Entry("Hide", &ActiveToggle::Hide);
}
BS_REGISTER_COMPONENT(ActiveToggle)

}  // namespace bs
