#pragma once
#include <vector>

#include "platform/ui/EntryBinding.h"

namespace bs {

/// A tappable area (its object's UiRect) that calls its bindings when clicked.
class Button : public Component {
public:
    std::vector<EntryBinding> onClick;
    bool interactable = true;

    /// Calls every binding in order (whether or not it is interactable: taps check that).
    void Click();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Button>& t);
};

}  // namespace bs
