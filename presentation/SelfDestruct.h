#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Destroys its object (and everything under it) `selfdestruct_in` seconds of game time after
/// its first frame. 0 keeps the object for good.
class SelfDestruct : public Component {
public:
    float selfdestruct_in = 4;

    void OnFirstFrame() override;

    static void Describe(TypeBuilder<SelfDestruct>& t) { t.Field("selfdestruct_in", &SelfDestruct::selfdestruct_in); }
};

}  // namespace bs
