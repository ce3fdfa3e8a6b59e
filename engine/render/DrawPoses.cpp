/*
 * Works out smoothed poses for drawing without touching the transforms. The constructor takes the
 * physics system and the step fraction once, so an instance serves one frame. of() blends an
 * object between step poses, and ofCamera() builds on it so that camera and target shift together.
 */
#include "engine/render/DrawPoses.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleCameraController.h"

namespace eng {

DrawPoses::DrawPoses(const Engine& engine)
    : physics_(engine.findSystem<Physics>()), fraction_(engine.physicsFraction())
{
}

DrawPose DrawPoses::of(const Object& object) const
{
    const DrawPose own{object.position(), object.rotation()};
    if (!physics_ || physics_->stepPoses().empty()) {
        return own;
    }
    // The nearest object up the parent chain with a step pose decides, starting with the object
    // itself.
    for (const Object* carrier = &object; carrier; carrier = carrier->parent()) {
        const StepPose* step = physics_->stepPose(*carrier);
        if (!step) {
            continue;
        }
        // Moved by code since the step: drawn where it is now.
        if (carrier->position() != step->toPosition || carrier->rotation() != step->toRotation) {
            return own;
        }
        const Vec3 at = glm::mix(step->fromPosition, step->toPosition, fraction_);
        const Quat turn = slerpClamped(step->fromRotation, step->toRotation, fraction_);
        const Quat back = glm::inverse(step->toRotation);
        // Keeps the offset from the carrier rigid: with the carrier going from x = 0 to 2,
        // fraction 0.25 and the object at x = 3, at is 0.5 and the object is drawn at 1.5.
        return DrawPose{at + turn * (back * (own.position - step->toPosition)), turn * back * own.rotation};
    }
    return own;
}

DrawPose DrawPoses::ofCamera(const Object& camera) const
{
    const DrawPose own = of(camera);
    const auto* controller = camera.getComponent<VehicleCameraController>();
    const Object* target = controller && controller->isActiveAndEnabled() ? controller->target.get() : nullptr;
    if (!target) {
        return own;
    }
    using Mode = VehicleCameraController::Mode;
    // These modes take the whole pose from the view point, or from the target if none is set.
    if (controller->mode == Mode::FixedView || controller->mode == Mode::FrontView) {
        const Ref<Object>& point =
            controller->mode == Mode::FixedView ? controller->fixedViewPoint : controller->frontViewPoint;
        return of(point ? *point.get() : *target);
    }
    // Shifts the camera by the gap between the target's drawn and actual positions, which keeps
    // their distance steady.
    return DrawPose{own.position + of(*target).position - target->position(), own.rotation};
}

} // namespace eng
