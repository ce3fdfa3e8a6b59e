#pragma once
#include "app/window/InputFeed.h"
#include "engine/core/Math.h"
#include "engine/input/Key.h"

#include <optional>

#include <SDL.h>

namespace eng {
class Engine;
}

namespace app {

// The keyboard key the game knows for an SDL key, if any.
std::optional<eng::Key> keyFor(SDL_Keycode key);

// Turns SDL's mouse, touch and keyboard events into the engine's input through an InputFeed: the
// mouse and every finger are pointers of their own, keys are the keyboard's.
class InputMapper {
public:
    explicit InputMapper(InputFeedSettings settings = defaultInputFeedSettings()) : feed_(settings) {}

    // The frame's size in pixels and the window's in screen units (they differ on high-DPI screens).
    void setSizes(eng::Vec2 pixels, eng::Vec2 windowUnits);
    void handle(const SDL_Event& event, eng::Engine& engine);
    // Before each engine frame: the pointer axes of the movement since the last frame.
    void beginFrame(eng::Engine& engine) { feed_.beginFrame(engine); }

    const eng::PointerState& pointer() const { return feed_.pointer(); }

private:
    eng::Vec2 toPixels(int x, int y) const;

    InputFeed feed_;
    eng::Vec2 pixels_{1280.0f, 720.0f};
    eng::Vec2 pixelsPerUnit_{1.0f, 1.0f};
};

} // namespace app
