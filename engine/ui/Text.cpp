/*
 * Exposes a label's own fields next to those it shares with other graphics, and pairs each
 * alignment with its name as text.
 */
#include "engine/ui/Text.h"

namespace eng {

void Text::reflect(TypeBuilder<Text>& t)
{
    reflectGraphic(t);
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold);
}

const std::vector<std::pair<Text::Alignment, const char*>>& EnumNames<Text::Alignment>::list()
{
    using A = Text::Alignment;
    // Built on the first call and kept, so the returned reference stays valid. A new alignment
    // needs an entry here too.
    static const std::vector<std::pair<A, const char*>> names = {
        {A::UpperLeft, "UpperLeft"},     {A::UpperCenter, "UpperCenter"},   {A::UpperRight, "UpperRight"},
        {A::MiddleLeft, "MiddleLeft"},   {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
        {A::LowerLeft, "LowerLeft"},     {A::LowerCenter, "LowerCenter"},   {A::LowerRight, "LowerRight"},
    };
    return names;
}

} // namespace eng
