#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Primitive.h"

namespace bs {

/// Draws a primitive mesh with a material at its object's placement.
class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Material material;
    /// Hidden renderers are skipped (the object stays active).
    bool visible = true;
    bool castShadow = true;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Every enabled renderer on an active object of `world` (hidden ones included), kept up to
    /// date as renderers are switched on and off so the renderer never scans the scene.
    static const std::vector<MeshRenderer*>& Enabled(const World& world);

    /// Baked into the renderer's merged static mesh (drawn there, not on its own).
    bool staticMerged() const { return staticMerged_; }

    static void Describe(TypeBuilder<MeshRenderer>& t);

private:
    friend class ScenePass;
    void Unlist();
    int listIndex_ = -1;
    bool staticMerged_ = false;
};

}  // namespace bs
