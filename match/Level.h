#pragma once
#include "platform/engine/Component.h"

namespace bs {

class MyGameManager;

/// Marks the root of a level template and names the level's match manager.
class Level : public Component {
public:
    Ref<MyGameManager> manager;

    static void Describe(TypeBuilder<Level>& t);
};

}  // namespace bs
