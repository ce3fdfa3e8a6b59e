/*
 * Registers the sky, ambient and fog values by name; colours are plain Vec4 fields, and fog
 * distances are passed on without checking their order.
 */
#include "engine/visual/Environment.h"

namespace eng {

void Environment::reflect(TypeBuilder<Environment>& t)
{
    t.field("skyTop", &Environment::skyTop)
        .field("skyBottom", &Environment::skyBottom)
        .field("ambient", &Environment::ambient)
        .field("fog", &Environment::fog)
        .field("fogColor", &Environment::fogColor)
        .field("fogStart", &Environment::fogStart)
        .field("fogEnd", &Environment::fogEnd);
}

} // namespace eng
