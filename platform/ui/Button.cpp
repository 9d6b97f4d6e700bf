#include "platform/ui/Button.h"

#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {

void Button::Click() {
    // A binding may destroy or disable this object; the list itself stays put meanwhile.
    for (size_t i = 0; i < onClick.size(); ++i) onClick[i].Invoke(gameObject());
}

void Button::OnEnable() {
    if (auto* ui = world().System<UiSystem>()) ui->Add(this);
}
void Button::OnDisable() {
    if (auto* ui = world().System<UiSystem>()) ui->Remove(this);
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick).Field("interactable", &Button::interactable);
    t.Entry("Click", &Button::Click);
}
BS_REGISTER_COMPONENT(Button)

}  // namespace bs
