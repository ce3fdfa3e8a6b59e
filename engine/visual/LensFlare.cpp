/*
 * Registers the glow's colour and brightness, its only settings, by name.
 */
#include "engine/visual/LensFlare.h"

namespace eng {

void LensFlare::reflect(TypeBuilder<LensFlare>& t)
{
    t.field("color", &LensFlare::color).field("brightness", &LensFlare::brightness);
}

} // namespace eng
