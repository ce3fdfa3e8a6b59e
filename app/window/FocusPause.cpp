#include "app/window/FocusPause.h"

#include "engine/core/Engine.h"

namespace app {

void FocusPause::handle(const SDL_Event& event, eng::Engine& engine)
{
    if (event.type != SDL_WINDOWEVENT) {
        return;
    }
    const bool was = paused();
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        break;
    default:
        return;
    }
    if (paused() != was) {
        engine.applicationPaused(paused());
    }
}

} // namespace app
