#pragma once
#include "engine/core/EngineSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <map>
#include <vector>

namespace eng {

class Graphic;
class Object;

// The interface: the screen size and the pointers. Front ends call pointerDown / Drag / Up with
// screen positions (pixels, y down from the top) between frames; each finger is its own pointer
// (a small number: 0 for the mouse or the first finger), so several controls can be held at once.
//
// Routing: the pointer hits the topmost graphic under it that is a raycast target (see drawOrder).
// An event goes to the nearest object, from the hit one up through its parents, that has an active
// and enabled component taking that kind (a PointerReceiver), and to every such component on it.
// A drag and the pointer up go to the object that got the pointer down; after the up, a click goes
// to the pressed object's click taker if the pointer is still over it, then an end of drag if
// there was a drag.
class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Vec2 screenSize = Vec2(1280.0f, 720.0f)) : screen_(screenSize) {}

    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 size) { screen_ = size; }

    void pointerDown(Vec2 screenPos, int pointer = 0);
    void pointerDrag(Vec2 screenPos, int pointer = 0);
    void pointerUp(Vec2 screenPos, int pointer = 0);
    // The system took the pointer away (the page was hidden): an up where it last was, no click.
    void pointerCancel(int pointer = 0);
    // Handles the event as if pointer 0 were over `underPointer` (the scenario runner's pointer).
    void deliver(Object& underPointer, PointerEventData event);

    // Graphics that show: enabled, active, with a RectTransform, under an enabled Canvas. Back to
    // front: canvases by sortingOrder (scene order among equals), then scene order within a canvas,
    // so children come over their parents and later siblings over earlier ones.
    std::vector<Graphic*> drawOrder() const;
    // The object of the topmost raycast target containing the point, or nullptr.
    Object* raycast(Vec2 screenPos) const;
    // The object that got the pointer's down and has not had its up yet.
    Object* pressed(int pointer = 0) const;

    void sceneUnloading(Engine&, Scene&) override { presses_.clear(); }

private:
    // One pointer between its down and its up.
    struct Press {
        Handle<Object> object;
        Vec2 lastPosition{0.0f};
        bool dragged = false;
    };
    void press(Object& under, PointerEventData event, Press& state);
    void drag(Object& target, PointerEventData event, Press& state);
    void release(Object* under, PointerEventData event, Press& state);
    // The object an event starting at `from` goes to, or nullptr.
    static Object* taker(Object* from, PointerEventData::Kind kind);
    static void send(Object* from, const PointerEventData& event);

    Vec2 screen_;
    std::map<int, Press> presses_;
};

} // namespace eng
