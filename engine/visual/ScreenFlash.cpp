/*
 * Passes the component's colour and duration to the engine's ScreenEffects when "Flash" is
 * invoked; where that system is not installed, nothing happens.
 */
#include "engine/visual/ScreenFlash.h"

#include "engine/core/Engine.h"
#include "engine/visual/ScreenEffects.h"

namespace eng {

void ScreenFlash::reflect(TypeBuilder<ScreenFlash>& t)
{
    t.field("color", &ScreenFlash::color).field("seconds", &ScreenFlash::seconds).op("Flash", &ScreenFlash::Flash);
}

void ScreenFlash::Flash()
{
    if (ScreenEffects* effects = engine().findSystem<ScreenEffects>()) {
        effects->flash(color, seconds);
    }
}

} // namespace eng
