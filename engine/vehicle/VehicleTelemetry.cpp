/*
 * Copies the vehicle's state into fields once a frame, so the accessors return the values of the
 * last update.
 */
#include "engine/vehicle/VehicleTelemetry.h"

#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleController.h"

namespace eng {

void VehicleTelemetry::reflect(TypeBuilder<VehicleTelemetry>& t)
{
    t.field("target", &VehicleTelemetry::target)
        .state("speed", &VehicleTelemetry::speed_)
        .state("wheelsOnGround", &VehicleTelemetry::wheelsOnGround_)
        .state("skidding", &VehicleTelemetry::skidding_);
}

void VehicleTelemetry::update()
{
    if (seenVersion_ != Object::structureVersion()) {
        seenVersion_ = Object::structureVersion();
        ownVehicle_ = object().getComponent<VehicleController>();
    }
    // target is read every frame, so a new one takes effect without a structure change.
    const VehicleController* vehicle = target ? target.get() : ownVehicle_;
    // Clears the read-out so that a vanished vehicle's last values don't linger.
    if (!vehicle) {
        speed_ = 0.0f;
        wheelsOnGround_ = 0;
        skidding_ = false;
        return;
    }
    speed_ = vehicle->forwardSpeed();
    wheelsOnGround_ = vehicle->wheelsOnGround();
    skidding_ = vehicle->skidding();
}

} // namespace eng
