#pragma once
#include "platform/engine/Component.h"

namespace bs {

class MyGameManager;

/// The base core of a team, with its life. Weapons lower it; the health tower raises it.
class Nexus : public Component {
public:
    /// The core's life; at 0 or below the round ends.
    float life = 30;
    /// The full life: the life bar shows life / baseLife.
    float baseLife = 60;
    /// Set by each weapon hit; cleared by the workers.
    bool isAttacked = false;

    /// Finds the match manager and starts "Nex".
    void OnCreate() override;

    static void Describe(TypeBuilder<Nexus>& t);

private:
    // Waits in steps of 3 s for as long as the core lives.
    Sequence Nex();

    Ref<::bs::MyGameManager> MyGameManager;
};

}  // namespace bs
