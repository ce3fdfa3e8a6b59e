#pragma once
#include <SDL.h>

namespace eng {
class Engine;
}

namespace app {

class FocusPause;

// Passes SDL's window events on focus and minimising to the focus pause.
void applyWindowEvent(const SDL_Event& event, FocusPause& focus, eng::Engine& engine);

} // namespace app
