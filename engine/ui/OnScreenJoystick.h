#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumField.h"
#include "engine/ui/PointerReceiver.h"

#include <string>

namespace eng {

// A thumbstick on the screen. The pointer down on it and every drag deflect it by the pointer's
// offset from the centre of its rectangle: movementRange canvas units is full deflection, each
// axis clamped to -1 ... 1, up positive. The pointer up returns it to 0. Each change goes to the
// touch-input axes (horizontalAxisName, verticalAxisName, only the axes in use), and every frame
// the deflection goes to the store keys "JoyStickValX" and "JoyStickValY". The optional knob (an object with
// a RectTransform) moves by the deflection from where it started.
class OnScreenJoystick : public Component, public PointerReceiver {
public:
    enum class Axes { Both, OnlyHorizontal, OnlyVertical };

    static void reflect(TypeBuilder<OnScreenJoystick>& t);

    float movementRange = 100.0f;
    Axes axesToUse = Axes::Both;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    Ref<Object> knob;

    Vec2 value() const { return value_; }

    void awake() override;
    // The store keys every frame; the touch axes only when the stick moves, so that other
    // writers of those axes (the keyboard, scripted input) hold while nobody touches it.
    void update() override { writeStore(); }
    void onDisable() override;

    bool receivesPointer(PointerEventData::Kind kind) const override;
    void onPointer(const PointerEventData& event) override;

private:
    void deflectTowards(Vec2 screenPos);
    void publish();
    void writeStore();

    Vec2 value_{0.0f};
    Vec2 knobHome_{0.0f};
};

template <>
struct EnumNames<OnScreenJoystick::Axes> {
    static constexpr bool known = true;
    static const std::vector<std::pair<OnScreenJoystick::Axes, const char*>>& list();
};

} // namespace eng
