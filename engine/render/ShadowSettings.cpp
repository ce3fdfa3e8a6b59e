/*
 * Supplies the default shadow settings: 1024 texels across 48 metres, about 4.7 cm each.
 */
#include "engine/render/ShadowSettings.h"

namespace eng::gfx {

ShadowSettings defaultShadowSettings()
{
    ShadowSettings s;
    s.shadowMapSize = 1024;
    s.shadowRadius = 24.0f;
    s.shadowDepth = 160.0f;
    return s;
}

} // namespace eng::gfx
