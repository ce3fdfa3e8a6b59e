/*
 * Turns pointer positions into a deflection and sends it to the touch axes, the store and the
 * knob. onPointer() sets value_, through deflectTowards() or to zero on release, and then
 * publish() hands it on. update() repeats only the store part.
 */
#include "engine/ui/OnScreenJoystick.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace eng {

namespace {
void storeIfChanged(Store& store, const std::string& key, float v)
{
    // The default differs from v across the stick's range, so a key holding an int is seen as
    // changed and rewritten as a float. An idle stick sets nothing, leaving the store no new
    // change to commit.
    if (!store.hasKey(key) || store.getFloat(key, v + 1.0f) != v) {
        store.setFloat(key, v);
    }
}
} // namespace

void OnScreenJoystick::reflect(TypeBuilder<OnScreenJoystick>& t)
{
    t.field("movementRange", &OnScreenJoystick::movementRange)
        .field("axesToUse", &OnScreenJoystick::axesToUse)
        .field("horizontalAxisName", &OnScreenJoystick::horizontalAxisName)
        .field("verticalAxisName", &OnScreenJoystick::verticalAxisName)
        .field("knob", &OnScreenJoystick::knob)
        .state("value", &OnScreenJoystick::value_)
        .state("knobHome", &OnScreenJoystick::knobHome_);
}

void OnScreenJoystick::awake()
{
    if (Object* k = knob.get()) {
        if (const RectTransform* rt = k->getComponent<RectTransform>()) {
            // Taken before any deflection, as publish() places the knob relative to it.
            knobHome_ = rt->anchoredPosition;
        }
    }
}

void OnScreenJoystick::onDisable()
{
    // Without this reset, the axes would keep the last deflection after the stick is disabled.
    value_ = Vec2(0.0f);
    publish();
}

bool OnScreenJoystick::receivesPointer(PointerEventData::Kind kind) const
{
    using K = PointerEventData::Kind;
    return kind == K::PointerDown || kind == K::Drag || kind == K::PointerUp;
}

void OnScreenJoystick::onPointer(const PointerEventData& event)
{
    if (event.kind == PointerEventData::Kind::PointerUp) {
        value_ = Vec2(0.0f);
    } else {
        deflectTowards(event.position);
    }
    publish();
}

void OnScreenJoystick::deflectTowards(Vec2 screenPos)
{
    const RectTransform* rt = getComponent<RectTransform>();
    if (!rt || movementRange <= 0.0f) {
        return;
    }
    const Canvas* canvas = rt->canvas();
    // The range is in canvas units and the pointer in pixels: range 100 at scale 2 is 200 pixels,
    // so a pointer 50 right of and 300 below the centre gives (0.25, -1). The y offset is negated
    // because screen y grows downwards.
    const float pixels = movementRange * (canvas ? canvas->scaleFactor() : 1.0f);
    const Vec2 offset = screenPos - rt->screenRect().center();
    Vec2 v(std::clamp(offset.x / pixels, -1.0f, 1.0f), std::clamp(-offset.y / pixels, -1.0f, 1.0f));
    if (axesToUse == Axes::OnlyHorizontal) {
        v.y = 0.0f;
    } else if (axesToUse == Axes::OnlyVertical) {
        v.x = 0.0f;
    }
    value_ = v;
}

void OnScreenJoystick::writeStore()
{
    Store& store = engine().store();
    storeIfChanged(store, "JoyStickValX", value_.x);
    storeIfChanged(store, "JoyStickValY", value_.y);
}

void OnScreenJoystick::publish()
{
    Input& in = engine().system<Input>();
    // An axis not in use is left alone, so its other writers keep control of it.
    if (axesToUse != Axes::OnlyVertical) {
        in.setTouchAxis(horizontalAxisName, value_.x);
    }
    if (axesToUse != Axes::OnlyHorizontal) {
        in.setTouchAxis(verticalAxisName, value_.y);
    }
    writeStore();
    if (Object* k = knob.get()) {
        if (RectTransform* rt = k->getComponent<RectTransform>()) {
            // Adding to the fixed home rather than the current position keeps successive drags
            // from piling up.
            rt->anchoredPosition = knobHome_ + value_ * movementRange;
        }
    }
}

const std::vector<std::pair<OnScreenJoystick::Axes, const char*>>& EnumNames<OnScreenJoystick::Axes>::list()
{
    using A = OnScreenJoystick::Axes;
    static const std::vector<std::pair<A, const char*>> names = {
        {A::Both, "Both"}, {A::OnlyHorizontal, "OnlyHorizontal"}, {A::OnlyVertical, "OnlyVertical"}};
    return names;
}

} // namespace eng
