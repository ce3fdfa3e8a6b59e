#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Graphic;
class RectTransform;
} // namespace eng

namespace game {

// The on-screen steering wheel: turned with one finger, it springs back when let go and sends its
// position (-1 ... 1) to the vehicle input as the steering value every frame.
class SteeringWheel : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<SteeringWheel>& t);

    // Within this many pixels of the centre a drag does not turn the wheel.
    static constexpr float kDeadZone = 20.0f;

    eng::Ref<eng::Graphic> UI_Element;
    eng::Ref<eng::RectTransform> rectT;
    eng::Vec2 centerPoint{0.0f};
    float maximumSteeringAngle = 200.0f;
    float wheelReleasedSpeed = 200.0f;
    float wheelAngle = 0.0f;
    float wheelPrevAngle = 0.0f;
    bool wheelBeingHeld = false;
    eng::Ref<eng::Object> InputController;

    void start() override;
    void update() override;

    float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
    float GetAngle() const { return wheelAngle; }
    void PressEvent(const eng::PointerEventData& event);
    void DragEvent(const eng::PointerEventData& event);
    void ReleaseEvent(const eng::PointerEventData& event);

private:
    // The unsigned angle (0 ... 180 degrees) between the screen's up and the pointer seen from
    // the centre; 0 at the centre.
    float pointerAngle(eng::Vec2 position) const;
};

} // namespace game
