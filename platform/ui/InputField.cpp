/*
 * Stores submitted text and runs the end-of-edit bindings, staying listed in the UiSystem while
 * enabled.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {

void InputField::Submit(std::string value) {
    // Must come before the loop, or the bound entries would read the previous text.
    text = std::move(value);
    for (size_t i = 0; i < onEndEdit.size(); ++i) onEndEdit[i].Invoke(gameObject());
}

void InputField::OnEnable() {
    if (auto* ui = world().System<UiSystem>()) ui->Add(this);
}
void InputField::OnDisable() {
    if (auto* ui = world().System<UiSystem>()) ui->Remove(this);
}

void InputField::Describe(TypeBuilder<InputField>& t) {
    t.Field("text", &InputField::text).Field("onEndEdit", &InputField::onEndEdit);
}
BS_REGISTER_COMPONENT(InputField)

}  // namespace bs
