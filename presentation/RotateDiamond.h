#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Spins its object about its own up axis at 20 degrees per second of game time. The worker that
/// chops the health tower switches it off.
class RotateDiamond : public Component {
public:
    static constexpr float kDegreesPerSecond = 20;

    void OnFirstFrame() override {}
    void OnFrame() override;
};

}  // namespace bs
