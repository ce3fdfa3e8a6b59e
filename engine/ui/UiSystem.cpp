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

void collect(Object& o, const Canvas* canvas, int canvasIndex, int& canvases, std::vector<Placed>& out)
{
    if (!o.activeInHierarchy()) {
        return;
    }
    if (auto list = o.getComponents<Canvas>(); !list.empty()) {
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

void UiSystem::press(Object& under, PointerEventData event)
{
    event.kind = PointerEventData::Kind::PointerDown;
    pressed_.reset(&under);
    lastPosition_ = event.position;
    dragged_ = false;
    send(&under, event);
}

void UiSystem::drag(Object& target, PointerEventData event)
{
    event.kind = PointerEventData::Kind::Drag;
    event.delta = event.position - lastPosition_;
    lastPosition_ = event.position;
    dragged_ = true;
    send(&target, event);
}

void UiSystem::release(Object* under, PointerEventData event)
{
    Object* target = pressed_.get();
    pressed_.reset(nullptr);
    if (!target) {
        return;
    }
    const Handle<Object> keep(target);
    event.delta = event.position - lastPosition_;
    event.kind = PointerEventData::Kind::PointerUp;
    send(target, event);
    Object* clickTaker = under && keep ? taker(under, PointerEventData::Kind::PointerClick) : nullptr;
    if (clickTaker && keep && clickTaker == taker(keep.get(), PointerEventData::Kind::PointerClick)) {
        event.kind = PointerEventData::Kind::PointerClick;
        send(clickTaker, event);
    }
    if (dragged_ && keep) {
        event.kind = PointerEventData::Kind::EndDrag;
        send(keep.get(), event);
    }
}

void UiSystem::pointerDown(Vec2 screenPos)
{
    PointerEventData event;
    event.position = screenPos;
    if (Object* hit = raycast(screenPos)) {
        press(*hit, event);
    } else {
        pressed_.reset(nullptr);
    }
}

void UiSystem::pointerDrag(Vec2 screenPos)
{
    if (Object* target = pressed_.get()) {
        PointerEventData event;
        event.position = screenPos;
        drag(*target, event);
    }
}

void UiSystem::pointerUp(Vec2 screenPos)
{
    PointerEventData event;
    event.position = screenPos;
    release(raycast(screenPos), event);
}

void UiSystem::deliver(Object& underPointer, PointerEventData event)
{
    using K = PointerEventData::Kind;
    switch (event.kind) {
    case K::PointerDown:
        press(underPointer, event);
        break;
    case K::Drag:
        drag(pressed_.get() ? *pressed_.get() : underPointer, event);
        break;
    case K::PointerUp:
        if (pressed_.get()) {
            release(&underPointer, event);
        } else {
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
