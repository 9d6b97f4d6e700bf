#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"

namespace bs {

/// Shows and hides another object from a button: bind a button's click to Toggle, Show or Hide.
/// With a `key` (a name KeyFromName knows, e.g. "F3") each press of that key toggles it too,
/// while the toggle's own object is active.
class ActiveToggle : public Component {
public:
    Ref<SceneObject> target;
    std::string key;

    void OnCreate() override;
    void OnFrame() override;

    void Toggle();
    void Show();
    void Hide();

    static void Describe(TypeBuilder<ActiveToggle>& t);

private:
    bool hasKey_ = false;
    Key key_ = Key::Escape;
};

}  // namespace bs
