#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// A brick icon of a worker's panel; `text` is shown beside it on every third brick gathered.
class BrickImage : public Component {
public:
    Ref<> text;

    static void Describe(TypeBuilder<BrickImage>& t) { t.Field("text", &BrickImage::text); }
};

}  // namespace bs
