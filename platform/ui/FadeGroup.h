#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Fades every graphic on its object and below it: their drawn alpha is multiplied by `alpha`.
/// Values outside 0..1 are kept (scripts count down below zero) but draw as clamped.
class FadeGroup : public Component {
public:
    float alpha = 1;

    static void Describe(TypeBuilder<FadeGroup>& t);
};

}  // namespace bs
