/*
 * Registers the light's settings and supplies the text names of its types, through which the enum
 * can be written as words.
 */
#include "engine/visual/Light.h"

namespace eng {

void Light::reflect(TypeBuilder<Light>& t)
{
    // The registered name is "lightType", although the member is called type.
    t.field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
}

const std::vector<std::pair<Light::Type, const char*>>& EnumNames<Light::Type>::list()
{
    static const std::vector<std::pair<Light::Type, const char*>> names = {
        {Light::Type::Directional, "Directional"},
        {Light::Type::Point, "Point"},
    };
    return names;
}

} // namespace eng
