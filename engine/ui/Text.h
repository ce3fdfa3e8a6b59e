#pragma once
#include "engine/ui/EnumField.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace eng {

// A label drawn in its rectangle. It does not catch the pointer unless `raycastTarget` is set.
class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    static void reflect(TypeBuilder<Text>& t);

    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 14;  // canvas units
    Alignment alignment = Alignment::UpperLeft;
    bool bold = false;

    void setText(std::string value) { text = std::move(value); }
};

template <>
struct EnumNames<Text::Alignment> {
    static constexpr bool known = true;
    static const std::vector<std::pair<Text::Alignment, const char*>>& list();
};

} // namespace eng
