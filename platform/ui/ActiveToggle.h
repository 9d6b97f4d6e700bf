#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// Shows and hides another object from a button: bind a button's click to Toggle, Show or Hide.
class ActiveToggle : public Component {
public:
    Ref<SceneObject> target;

    void Toggle();
    void Show();
    void Hide();

    static void Describe(TypeBuilder<ActiveToggle>& t);
};

}  // namespace bs
