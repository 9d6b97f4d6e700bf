/*
 * Places a panel at an offset from its object and lists it with the UiSystem between enable and
 * disable; a world without that system skips the registration.
 */
#include "platform/ui/WorldPanel.h"

#include "platform/engine/World.h"
#include "platform/ui/UiSystem.h"

namespace bs {

Vec3 WorldPanel::anchorPoint() const { return gameObject().position() + offset; }

void WorldPanel::OnEnable() {
    if (auto* ui = world().System<UiSystem>()) ui->Add(this);
}
void WorldPanel::OnDisable() {
    if (auto* ui = world().System<UiSystem>()) ui->Remove(this);
}

void WorldPanel::Describe(TypeBuilder<WorldPanel>& t) {
    t.Field("offset", &WorldPanel::offset).Field("scale", &WorldPanel::scale);
}
BS_REGISTER_COMPONENT(WorldPanel)

}  // namespace bs
