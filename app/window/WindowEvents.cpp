/*
 * Turns SDL window events into the two states the focus pause is told about, focused and
 * minimised, and ignores other events.
 */
#include "app/window/WindowEvents.h"

#include "app/window/FocusPause.h"

namespace app {

void applyWindowEvent(const SDL_Event& event, FocusPause& focus, eng::Engine& engine)
{
    if (event.type != SDL_WINDOWEVENT) {
        return;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focus.setFocused(false, engine);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focus.setFocused(true, engine);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        focus.setMinimised(true, engine);
        break;
    // A minimised window can come back at its normal size or maximised, so either event clears the
    // minimised state.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        focus.setMinimised(false, engine);
        break;
    default:
        break;
    }
}

} // namespace app
