#pragma once
#include <string>
#include <vector>

#include "platform/ui/EntryBinding.h"

namespace bs {

/// A one-line text entry. Entry points take no arguments, so the bound component reads the
/// field's `text` itself after Submit.
class InputField : public Component {
public:
    std::string text;
    std::vector<EntryBinding> onEndEdit;

    /// Ends an edit: stores `value` in text, then calls every onEndEdit binding.
    void Submit(std::string value);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<InputField>& t);
};

}  // namespace bs
