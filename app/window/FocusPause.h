#pragma once
#include <SDL.h>

namespace eng {
class Engine;
}

namespace app {

// Pauses the game while its window has lost the focus or is minimised, as a phone game pauses when
// it goes to the background, and lets it go on when the window is back.
class FocusPause {
public:
    void handle(const SDL_Event& event, eng::Engine& engine);
    bool paused() const { return !focused_ || minimised_; }

private:
    bool focused_ = true;
    bool minimised_ = false;
};

} // namespace app
