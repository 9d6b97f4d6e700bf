/*
 * Keeps the world's list of enabled renderers in step with the component callbacks, and registers
 * the component with its reflected fields.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/World.h"
#include "platform/render/RenderLists.h"

namespace bs {

// Entries are swap-removed; each renderer remembers its slot, so switching one on or off costs O(1).
void MeshRenderer::OnEnable() {
    // A second entry for the same renderer would outlive Unlist, which removes only one.
    if (listIndex_ >= 0) return;
    auto& list = world().System<RenderLists>()->meshRenderers;
    listIndex_ = static_cast<int>(list.size());
    list.push_back(this);
}

void MeshRenderer::OnDisable() { Unlist(); }
void MeshRenderer::OnDestroy() { Unlist(); }

void MeshRenderer::Unlist() {
    if (listIndex_ < 0) return;
    auto& list = world().System<RenderLists>()->meshRenderers;
    MeshRenderer* last = list.back();
    // Removing A from A, B, C moves C to slot 0. If this is the last entry it overwrites itself,
    // so listIndex_ is cleared only afterwards.
    list[static_cast<size_t>(listIndex_)] = last;
    last->listIndex_ = listIndex_;
    list.pop_back();
    listIndex_ = -1;
}

const std::vector<MeshRenderer*>& MeshRenderer::Enabled(const World& world) {
    return world.System<RenderLists>()->meshRenderers;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("visible", &MeshRenderer::visible)
        .Field("castShadow", &MeshRenderer::castShadow);
}

BS_REGISTER_COMPONENT(MeshRenderer)

}  // namespace bs
