/*
 * Resolves the configured key name once on creation, then polls that key each frame and flips the
 * target's active flag, the same action button bindings reach through the registered entries.
 */
#include "platform/ui/ActiveToggle.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace bs {

void ActiveToggle::OnCreate() {
    if (key.empty()) return;
    hasKey_ = KeyFromName(key, key_);
    if (!hasKey_) log::Warn("ActiveToggle on \"" + gameObject().name + "\": unknown key \"" + key + "\"");
}

void ActiveToggle::OnFrame() {
    // hasKey_ stays false for an empty or unknown name, so the default key_ of Escape is never
    // polled by accident.
    if (hasKey_ && world().input.GetKeyDown(key_)) Toggle();
}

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
        .Field("key", &ActiveToggle::key)
        .Entry("Toggle", &ActiveToggle::Toggle)
        .Entry("Show", &ActiveToggle::Show)
        .Entry("Hide", &ActiveToggle::Hide);
}
BS_REGISTER_COMPONENT(ActiveToggle)

}  // namespace bs
