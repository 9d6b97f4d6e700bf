#pragma once
#include "platform/engine/Component.h"

namespace bs {

/// The base of every drawn widget: a tint and whether it takes part in pointer hits.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    /// The colour's alpha times the alpha of every FadeGroup on this object and above it.
    float EffectiveAlpha() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Graphic>& t) { DescribeGraphic(t); }

protected:
    /// The Graphic fields, for the Describe of each kind of graphic.
    template <class T>
    static void DescribeGraphic(TypeBuilder<T>& t) {
        t.Field("color", static_cast<Color T::*>(&Graphic::color))
            .Field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    }
};

}  // namespace bs
