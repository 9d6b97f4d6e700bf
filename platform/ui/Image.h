#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace bs {

/// A flat shape filling its UiRect; `sprite` names the shape the renderer draws ("brick",
/// "diamond", "circle", "cross", "rect"...; an unknown name draws a rectangle).
class Image : public Graphic {
public:
    std::string sprite;

    static void Describe(TypeBuilder<Image>& t);
};

}  // namespace bs
