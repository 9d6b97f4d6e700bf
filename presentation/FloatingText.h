#pragma once
// A short text hanging over a moving object in the world ("+1" over the worker as a stack lands):
// it rises over `lifetime` seconds, fades out in the second half, then goes. Its object carries
// a WorldPanel (placed at the object) and a TextLabel, on itself or a child.
#include "platform/engine/Component.h"

namespace bs {

class FloatingText : public Component {
public:
    /// The object it hangs over; its own object follows it each frame.
    Ref<> follow;
    float lifetime = 0.9f;
    /// Metres it rises over the lifetime.
    float rise = 1;

    void OnFirstFrame() override;
    void OnLate() override;

    static void Describe(TypeBuilder<FloatingText>& t);

private:
    double startedAt_ = 0;
    Vec3 offset_{0};
};

}  // namespace bs
