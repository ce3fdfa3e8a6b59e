#pragma once
#include "engine/core/Math.h"
#include "engine/input/Key.h"
#include "engine/render/SceneDrawer.h"

#include <array>
#include <optional>

#include <SDL.h>

namespace eng {
class Engine;
}

namespace app {

// The keyboard key the game knows for an SDL key, if any.
std::optional<eng::Key> keyFor(SDL_Keycode key);

struct InputMapperSettings {
    float mouseAxisPerPixel; // "Mouse X" / "Mouse Y" per pixel dragged in a frame
};

InputMapperSettings defaultInputMapperSettings();

// Turns SDL's mouse, touch and keyboard events into the engine's input: presses on the interface
// (one pointer: the mouse or the first finger), the pointer axes while dragging, keys, and the
// touch-input layer's movement axes and buttons from the keyboard.
class InputMapper {
public:
    explicit InputMapper(InputMapperSettings settings = defaultInputMapperSettings());

    // The frame's size in pixels and the window's in screen units (they differ on high-DPI screens).
    void setSizes(eng::Vec2 pixels, eng::Vec2 windowUnits);
    void handle(const SDL_Event& event, eng::Engine& engine);
    // Before each engine frame: the pointer axes of the movement since the last frame.
    void beginFrame(eng::Engine& engine);

    const eng::PointerState& pointer() const { return pointer_; }

private:
    void press(eng::Vec2 at, eng::Engine& engine);
    void drag(eng::Vec2 at, eng::Vec2 moved, eng::Engine& engine);
    void release(eng::Vec2 at, eng::Engine& engine);
    void key(SDL_Keycode code, bool down, eng::Engine& engine);
    eng::Vec2 toPixels(int x, int y) const;

    InputMapperSettings settings_;
    eng::Vec2 pixels_{1280.0f, 720.0f};
    eng::Vec2 pixelsPerUnit_{1.0f, 1.0f};
    eng::PointerState pointer_;
    eng::Vec2 moved_{0.0f};
    std::optional<SDL_FingerID> finger_;
    std::array<bool, eng::kKeyCount> held_{};
    bool shiftHeld_[2] = {false, false};
    float writtenHorizontal_ = 0.0f;
    float writtenVertical_ = 0.0f;
};

} // namespace app
