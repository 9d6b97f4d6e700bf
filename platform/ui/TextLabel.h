/*
 * Defines the text widget and its nine alignments, with a table pairing each alignment with its
 * spelling as text.
 */
#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace bs {

// Names give the vertical part first, then the horizontal; Center alone means the middle of both.
enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, Center, MiddleRight, LowerLeft, LowerCenter, LowerRight };

template <>
struct EnumNames<TextAlign> {
    // Holds a row for each of the nine enumerators; a new alignment needs its own row here to have
    // a name.
    static constexpr std::pair<const char*, TextAlign> values[] = {
        {"UpperLeft", TextAlign::UpperLeft},     {"UpperCenter", TextAlign::UpperCenter},
        {"UpperRight", TextAlign::UpperRight},   {"MiddleLeft", TextAlign::MiddleLeft},
        {"Center", TextAlign::Center},           {"MiddleRight", TextAlign::MiddleRight},
        {"LowerLeft", TextAlign::LowerLeft},     {"LowerCenter", TextAlign::LowerCenter},
        {"LowerRight", TextAlign::LowerRight},
    };
};

/// A line (or lines) of text drawn in its UiRect.
class TextLabel : public Graphic {
public:
    std::string text;
    float fontSize = 32;
    TextAlign alignment = TextAlign::Center;

    static void Describe(TypeBuilder<TextLabel>& t);
};

}  // namespace bs
