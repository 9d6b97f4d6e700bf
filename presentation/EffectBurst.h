#pragma once
// A short burst of small pieces (a puff of dust where a soldier appears, sparks where a blow
// lands): each child flies out from the centre along its own starting offset, rises and
// shrinks away over `lifetime` seconds, then the whole object goes.
#include <vector>

#include "platform/engine/Component.h"

namespace bs {

class EffectBurst : public Component {
public:
    float lifetime = 0.4f;
    /// Metres each piece travels outwards over the lifetime, along its starting offset.
    float spread = 1;
    /// Metres every piece rises over the lifetime.
    float rise = 0.5f;
    /// A piece's size is its start size times (1 - t)(1 + swell t), t the share of the lifetime
    /// gone: 0 only shrinks, 2 first swells by an eighth (a soft puff).
    float swell = 0;

    void OnFirstFrame() override;
    void OnFrame() override;

    static void Describe(TypeBuilder<EffectBurst>& t);

private:
    struct Piece {
        Ref<> object;
        Vec3 start{0};
        Vec3 out{0};
        Vec3 scale{1};
    };
    std::vector<Piece> pieces_;
    double startedAt_ = 0;
};

}  // namespace bs
