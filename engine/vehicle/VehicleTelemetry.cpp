#include "engine/vehicle/VehicleTelemetry.h"

#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleWheel.h"

namespace eng {

namespace {

// A wheel skids when less than this share of its side grip holds.
constexpr float kSkidding = 0.8f;

} // namespace

void VehicleTelemetry::reflect(TypeBuilder<VehicleTelemetry>& t)
{
    t.field("target", &VehicleTelemetry::target)
        .state("speed", &VehicleTelemetry::speed_)
        .state("wheelsOnGround", &VehicleTelemetry::wheelsOnGround_)
        .state("skidding", &VehicleTelemetry::skidding_);
}

void VehicleTelemetry::update()
{
    const VehicleController* vehicle = target ? target.get() : object().getComponent<VehicleController>();
    if (!vehicle) {
        speed_ = 0.0f;
        wheelsOnGround_ = 0;
        skidding_ = false;
        return;
    }
    speed_ = vehicle->forwardSpeed();
    wheelsOnGround_ = vehicle->wheelsOnGround();
    skidding_ = false;
    for (size_t i = 0; i < vehicle->wheelCount(); ++i) {
        const VehicleWheel* w = vehicle->wheel(i);
        skidding_ = skidding_ || (w && w->isGrounded() && w->skid() < kSkidding);
    }
}

} // namespace eng
