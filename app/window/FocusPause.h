#pragma once

namespace eng {
class Engine;
}

namespace app {

// Pauses the game while its window has lost the focus or is minimised (or its page is hidden), as a
// phone game pauses when it goes to the background, and lets it go on when it is back.
class FocusPause {
public:
    void setFocused(bool focused, eng::Engine& engine);
    // Minimised, or a hidden page.
    void setMinimised(bool minimised, eng::Engine& engine);
    bool paused() const { return !focused_ || minimised_; }

private:
    void change(bool& flag, bool value, eng::Engine& engine);

    bool focused_ = true;
    bool minimised_ = false;
};

} // namespace app
