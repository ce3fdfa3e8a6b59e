/*
 * Finds what lies under a pointer and passes pointer events to the components that take them. The
 * scene is walked and sorted into a back-to-front list, which the hit test reads from the front;
 * an event then climbs from the hit object to the nearest taker. `presses_` ties the steps
 * together: a down records the object, drags go to that object, and an up or a cancel ends the
 * press. Handlers can change the scene or clear the presses, so the press is updated before an
 * event is sent and objects are looked up again afterwards.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerReceiver.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace eng {

namespace {

struct Placed {
    int sortingOrder;
    int canvasIndex;
    Graphic* graphic;
};

// Depth-first walk, parents before children. An inactive object drops its whole subtree. `canvas`
// and `canvasIndex` are passed by value, so a nested canvas affects only its own subtree, while
// the counter `canvases` is shared by the whole walk.
void collect(Object& o, const Canvas* canvas, int canvasIndex, int& canvases, std::vector<Placed>& out)
{
    if (!o.activeInHierarchy()) {
        return;
    }
    if (auto list = o.getComponents<Canvas>(); !list.empty()) {
        // A disabled canvas hides the graphics below it, even inside an enabled outer canvas,
        // until a deeper enabled one takes over.
        canvas = list.front()->enabled() ? list.front() : nullptr;
        canvasIndex = canvases++;
    }
    if (canvas) {
        for (Graphic* g : o.getComponents<Graphic>()) {
            if (g->enabled() && g->rectTransform()) {
                out.push_back({canvas->sortingOrder, canvasIndex, g});
            }
        }
    }
    for (Object* child : o.children()) {
        collect(*child, canvas, canvasIndex, canvases, out);
    }
}

} // namespace

std::vector<Graphic*> UiSystem::drawOrder() const
{
    std::vector<Placed> placed;
    int canvases = 0;
    for (Object* root : Engine::current().scene().roots()) {
        collect(*root, nullptr, -1, canvases, placed);
    }
    // Equal elements keep the walk's order. If a canvas holds A, a nested canvas with B, then C,
    // and both canvases have the same sortingOrder, the result is A, C, B: the nested canvas has
    // the higher index.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.canvasIndex < b.canvasIndex;
    });
    std::vector<Graphic*> order;
    order.reserve(placed.size());
    for (const Placed& p : placed) {
        order.push_back(p.graphic);
    }
    return order;
}

Object* UiSystem::raycast(Vec2 screenPos) const
{
    const std::vector<Graphic*> order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        // The list holds only graphics with a RectTransform, so it is used without a check.
        if (g->raycastTarget && g->rectTransform()->containsScreenPoint(screenPos, screen_)) {
            return &g->object();
        }
    }
    return nullptr;
}

Object* UiSystem::taker(Object* from, PointerEventData::Kind kind)
{
    for (Object* o = from; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            const auto* r = dynamic_cast<const PointerReceiver*>(c.get());
            if (r && c->isActiveAndEnabled() && r->receivesPointer(kind)) {
                return o;
            }
        }
    }
    return nullptr;
}

void UiSystem::send(Object* from, const PointerEventData& event)
{
    Object* o = taker(from, event.kind);
    if (!o) {
        return;
    }
    // Handles are gathered first because a handler may add, remove or destroy components while the
    // event is going round. Whether each is enabled is tested just before its turn, so an earlier
    // handler can switch a later one on or off.
    std::vector<Handle<Component>> takers;
    for (const auto& c : o->components()) {
        if (const auto* r = dynamic_cast<const PointerReceiver*>(c.get()); r && r->receivesPointer(event.kind)) {
            takers.emplace_back(c.get());
        }
    }
    for (const Handle<Component>& h : takers) {
        Component* c = h.get();
        if (c && c->isActiveAndEnabled()) {
            c->engine().guarded(*c, "pointer event", [&] { dynamic_cast<PointerReceiver*>(c)->onPointer(event); });
        }
    }
}

Object* UiSystem::pressed(int pointer) const
{
    const auto it = presses_.find(pointer);
    return it == presses_.end() ? nullptr : it->second.object.get();
}

// The event goes out last, since a handler that unloads the scene clears `presses_` and `state`
// may refer to an entry in it.
void UiSystem::press(Object& under, PointerEventData event, Press& state)
{
    event.kind = PointerEventData::Kind::PointerDown;
    state.object.reset(&under);
    state.lastPosition = event.position;
    state.dragged = false;
    send(&under, event);
}

void UiSystem::drag(Object& target, PointerEventData event, Press& state)
{
    event.kind = PointerEventData::Kind::Drag;
    // Measured from the previous event: a down at x 100 and drags to 110 and 115 give 10, then 5.
    event.delta = event.position - state.lastPosition;
    state.lastPosition = event.position;
    state.dragged = true;
    send(&target, event);
}

void UiSystem::release(Object* under, PointerEventData event, Press& state)
{
    Object* target = state.object.get();
    state.object.reset(nullptr);
    if (!target) {
        return;
    }
    // The handlers may end every press (a scene unload), so nothing of `state` is read after them.
    const bool dragged = state.dragged;
    const Handle<Object> keep(target);
    event.delta = event.position - state.lastPosition;
    event.kind = PointerEventData::Kind::PointerUp;
    send(target, event);
    // A click needs the same taker for the pressed object and the one now under the pointer.
    // Pressing a button's label and letting go over its icon still clicks, as both climb to the
    // button.
    Object* clickTaker = under && keep ? taker(under, PointerEventData::Kind::PointerClick) : nullptr;
    if (clickTaker && keep && clickTaker == taker(keep.get(), PointerEventData::Kind::PointerClick)) {
        event.kind = PointerEventData::Kind::PointerClick;
        send(clickTaker, event);
    }
    if (dragged && keep) {
        event.kind = PointerEventData::Kind::EndDrag;
        send(keep.get(), event);
    }
}

void UiSystem::pointerDown(Vec2 screenPos, int pointer)
{
    PointerEventData event;
    event.position = screenPos;
    Press& state = presses_[pointer];
    if (Object* hit = raycast(screenPos)) {
        press(*hit, event, state);
    } else {
        // The entry stays without an object, so drags and the up that follow a miss reach nothing.
        state.object.reset(nullptr);
    }
}

void UiSystem::pointerDrag(Vec2 screenPos, int pointer)
{
    const auto it = presses_.find(pointer);
    if (it == presses_.end()) {
        return;
    }
    if (Object* target = it->second.object.get()) {
        PointerEventData event;
        event.position = screenPos;
        drag(*target, event, it->second);
    }
}

void UiSystem::pointerUp(Vec2 screenPos, int pointer)
{
    const auto it = presses_.find(pointer);
    if (it == presses_.end()) {
        return;
    }
    PointerEventData event;
    event.position = screenPos;
    // The press is taken out first: the handlers may press again or unload the scene.
    Press state = it->second;
    presses_.erase(it);
    release(raycast(screenPos), event, state);
}

void UiSystem::pointerCancel(int pointer)
{
    const auto it = presses_.find(pointer);
    if (it == presses_.end()) {
        return;
    }
    PointerEventData event;
    event.position = it->second.lastPosition;
    Press state = it->second;
    presses_.erase(it);
    // With nothing under the pointer there is no click, but an end of drag still follows a drag.
    release(nullptr, event, state);
}

void UiSystem::deliver(Object& underPointer, PointerEventData event)
{
    using K = PointerEventData::Kind;
    Press& state = presses_[0];
    switch (event.kind) {
    case K::PointerDown:
        press(underPointer, event, state);
        break;
    case K::Drag:
        // A held press keeps the drag even when the event names another object.
        drag(state.object.get() ? *state.object.get() : underPointer, event, state);
        break;
    case K::PointerUp:
        if (state.object.get()) {
            release(&underPointer, event, state);
        } else {
            // Without a press, the up is sent alone, with no click or end of drag.
            send(&underPointer, event);
        }
        break;
    case K::EndDrag:
    case K::PointerClick:
        send(&underPointer, event);
        break;
    }
}

} // namespace eng
