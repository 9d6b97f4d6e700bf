#include "platform/render/MeshRenderer.h"

#include <unordered_map>

namespace bs {
namespace {

// One list per world (tests run several worlds side by side). Entries are swap-removed; each
// renderer remembers its slot, so switching one on or off costs O(1).
std::unordered_map<const World*, std::vector<MeshRenderer*>>& Lists() {
    static std::unordered_map<const World*, std::vector<MeshRenderer*>> lists;
    return lists;
}

}  // namespace

void MeshRenderer::OnEnable() {
    if (listIndex_ >= 0) return;
    auto& list = Lists()[&world()];
    listIndex_ = static_cast<int>(list.size());
    list.push_back(this);
}

void MeshRenderer::OnDisable() { Unlist(); }
void MeshRenderer::OnDestroy() { Unlist(); }

void MeshRenderer::Unlist() {
    if (listIndex_ < 0) return;
    auto it = Lists().find(&world());
    if (it != Lists().end()) {
        auto& list = it->second;
        MeshRenderer* last = list.back();
        list[listIndex_] = last;
        last->listIndex_ = listIndex_;
        list.pop_back();
        if (list.empty()) Lists().erase(it);
    }
    listIndex_ = -1;
}

const std::vector<MeshRenderer*>& MeshRenderer::Enabled(const World& world) {
    static const std::vector<MeshRenderer*> none;
    auto it = Lists().find(&world);
    return it == Lists().end() ? none : it->second;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("visible", &MeshRenderer::visible)
        .Field("castShadow", &MeshRenderer::castShadow);
}

BS_REGISTER_COMPONENT(MeshRenderer)

}  // namespace bs
