/*
 * Turns pointer events on a wheel picture into a signed angle and sends that angle as a fraction
 * of its limit. start() hooks the three handlers to the picture's event trigger and fixes the
 * centre that angles are measured from. The handlers change wheelAngle while a finger is down, and
 * update() unwinds it once wheelBeingHeld is false. Picture and message both follow wheelAngle in
 * update(), so the handlers touch neither.
 */
#include "game/vehicles/SteeringWheel.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace game {

void SteeringWheel::reflect(eng::TypeBuilder<SteeringWheel>& t)
{
    t.field("UI_Element", &SteeringWheel::UI_Element)
        .state("rectT", &SteeringWheel::rectT)
        .state("centerPoint", &SteeringWheel::centerPoint)
        .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
        .field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed)
        .field("wheelAngle", &SteeringWheel::wheelAngle)
        .field("wheelPrevAngle", &SteeringWheel::wheelPrevAngle)
        .field("wheelBeingHeld", &SteeringWheel::wheelBeingHeld)
        .field("InputController", &SteeringWheel::InputController)
        .op("PressEvent", &SteeringWheel::PressEvent)
        .op("DragEvent", &SteeringWheel::DragEvent)
        .op("ReleaseEvent", &SteeringWheel::ReleaseEvent);
}

void SteeringWheel::start()
{
    rectT.setFieldName("rectT (the wheel picture's RectTransform)");
    rectT.set(UI_Element->rectTransform());
    eng::Object& wheel = UI_Element->object();
    eng::EventTrigger* relay = wheel.getComponent<eng::EventTrigger>();
    if (!relay) {
        relay = &wheel.addComponent<eng::EventTrigger>();
    }
    // The entries hold a handle instead of `this`, so an event that outlives the wheel finds null
    // and does nothing.
    const eng::Handle<SteeringWheel> self(this);
    const auto forward = [self](void (SteeringWheel::*handler)(const eng::PointerEventData&)) {
        return [self, handler](const eng::PointerEventData& e) {
            if (SteeringWheel* w = self.get()) {
                (w->*handler)(e);
            }
        };
    };
    using Kind = eng::PointerEventData::Kind;
    relay->addEntry(Kind::PointerDown, forward(&SteeringWheel::PressEvent));
    relay->addEntry(Kind::Drag, forward(&SteeringWheel::DragEvent));
    relay->addEntry(Kind::PointerUp, forward(&SteeringWheel::ReleaseEvent));

    const eng::Rect r = rectT->screenRect();
    // Corner 0 is the bottom left, corner 2 the top right; the centre lies between them.
    centerPoint = r.center();
}

float SteeringWheel::pointerAngle(eng::Vec2 position) const
{
    const eng::Vec2 d = position - centerPoint;
    const float length = glm::length(d);
    // At the exact centre there is no direction, and the division below would give NaN.
    if (length == 0.0f) {
        return 0.0f;
    }
    // Screen pixels run y down, so the screen's up is (0, -1).
    const float cosine = std::clamp(-d.y / length, -1.0f, 1.0f);
    // acos cannot tell left from right: a pointer level with the centre gives 90 degrees on either
    // side. DragEvent settles the side.
    return std::acos(cosine) * eng::kRadToDeg;
}

void SteeringWheel::PressEvent(const eng::PointerEventData& event)
{
    wheelBeingHeld = true;
    // Only the baseline is taken here, so the wheel does not jump to the finger on touch.
    wheelPrevAngle = pointerAngle(event.position);
}

void SteeringWheel::DragEvent(const eng::PointerEventData& event)
{
    const float angle = pointerAngle(event.position);
    if (glm::length(event.position - centerPoint) > kDeadZone) {
        // The angle from up grows clockwise on the right half and shrinks clockwise on the left.
        // Going from 30 to 50 on the right and from 50 to 30 on the left both add 20.
        if (event.position.x > centerPoint.x) {
            wheelAngle += angle - wheelPrevAngle;
        } else {
            wheelAngle -= angle - wheelPrevAngle;
        }
    }
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    // Updated inside the dead zone too, so leaving it does not apply the whole skipped movement at
    // once.
    wheelPrevAngle = angle;
}

void SteeringWheel::ReleaseEvent(const eng::PointerEventData& event)
{
    // Counts the movement between the last drag event and the release.
    DragEvent(event);
    wheelBeingHeld = false;
}

void SteeringWheel::update()
{
    if (!wheelBeingHeld && std::fabs(wheelAngle) > 1e-5f) {
        const float step = wheelReleasedSpeed * engine().deltaTime();
        // A step longer than the remaining angle ends at zero instead of swinging past it: with 3
        // degrees left and a step of 4, the wheel stops at 0, not -1.
        if (std::fabs(step) > std::fabs(wheelAngle)) {
            wheelAngle = 0.0f;
        } else {
            wheelAngle += wheelAngle > 0.0f ? -step : step;
        }
    }
    rectT->object().setLocalEulerAngles(eng::Vec3(0.0f, 0.0f, -wheelAngle));
    if (InputController) {
        InputController->sendMessage("SetSteerInput", static_cast<double>(wheelAngle / maximumSteeringAngle));
    }
}

} // namespace game
