#pragma once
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

    static void Describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace bs
