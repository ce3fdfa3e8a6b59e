#pragma once
#include "engine/core/Math.h"
#include "engine/input/Key.h"
#include "engine/render/SceneDrawer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

struct InputFeedSettings {
    float mouseAxisPerPixel; // "Mouse X" / "Mouse Y" per pixel dragged in a frame
};

InputFeedSettings defaultInputFeedSettings();

// The engine's input from any front end's pointers and keys: each pointer (the mouse, every finger)
// presses the interface as its own pointer; the one that went down last also moves the pointer
// axes (a thumb holds the stick while the other finger drags the camera); keys set the keyboard
// and the touch-input layer's movement axes and buttons. Positions are pixels.
class InputFeed {
public:
    // A front end's own name for a pointer: a finger's id, or kMouse.
    using PointerId = std::int64_t;
    static constexpr PointerId kMouse = -1;

    explicit InputFeed(InputFeedSettings settings = defaultInputFeedSettings());

    void pointerDown(PointerId id, eng::Vec2 at, eng::Engine& engine);
    void pointerMove(PointerId id, eng::Vec2 at, eng::Vec2 moved, eng::Engine& engine);
    void pointerUp(PointerId id, eng::Vec2 at, eng::Engine& engine);
    // Movement that only turns the pointer axes (the mouse with another button held).
    void turn(eng::Vec2 moved) { moved_ += moved; }
    // The system took the pointer away: it lets go without a click.
    void pointerCancel(PointerId id, eng::Engine& engine);
    // Cancels every pointer (the page was hidden).
    void cancelAll(eng::Engine& engine);
    void key(eng::Key key, bool down, eng::Engine& engine);
    // Either shift key: the touch layer's "Sprint".
    void shift(bool right, bool down, eng::Engine& engine);
    // Before each engine frame: the pointer axes of the movement since the last frame.
    void beginFrame(eng::Engine& engine);

    // The first pointer held, for the pressed look of buttons.
    const eng::PointerState& pointer() const { return pointer_; }
    int heldPointers() const { return static_cast<int>(held_.size()); }

private:
    struct Held {
        PointerId id;
        int slot; // the interface's pointer number: the lowest one free when it went down
        eng::Vec2 position;
    };
    std::vector<Held>::iterator find(PointerId id);
    int freeSlot() const;
    void updatePointer();

    InputFeedSettings settings_;
    std::vector<Held> held_; // in the order they went down
    eng::PointerState pointer_;
    eng::Vec2 moved_{0.0f};
    std::array<bool, eng::kKeyCount> keys_{};
    bool shiftHeld_[2] = {false, false};
    float writtenHorizontal_ = 0.0f;
    float writtenVertical_ = 0.0f;
};

} // namespace app
