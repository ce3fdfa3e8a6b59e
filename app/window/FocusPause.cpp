/*
 * Reports to the engine only changes of the combined pause state, so a window that loses focus and
 * is then minimised pauses it once.
 */
#include "app/window/FocusPause.h"

#include "engine/core/Engine.h"

namespace app {

void FocusPause::setFocused(bool focused, eng::Engine& engine) { change(focused_, focused, engine); }

void FocusPause::setMinimised(bool minimised, eng::Engine& engine) { change(minimised_, minimised, engine); }

void FocusPause::change(bool& flag, bool value, eng::Engine& engine)
{
    const bool was = paused();
    flag = value;
    if (paused() != was) {
        engine.applicationPaused(paused());
    }
}

} // namespace app
