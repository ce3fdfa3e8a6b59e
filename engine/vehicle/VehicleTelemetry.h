#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>

namespace eng {

class VehicleController;

// A read-out of a vehicle for the HUD, refreshed every frame: speed and what its wheels do.
class VehicleTelemetry : public Component {
public:
    static void reflect(TypeBuilder<VehicleTelemetry>& t);

    // The vehicle read; when unset, the controller on the same object.
    Ref<VehicleController> target;

    float speed() const { return speed_; }        // m/s forwards, negative backwards
    float speedKmh() const { return speed_ * 3.6f; }
    int wheelsOnGround() const { return wheelsOnGround_; }
    bool skidding() const { return skidding_; }

    void update() override;

private:
    float speed_ = 0.0f;
    int wheelsOnGround_ = 0;
    bool skidding_ = false;
    // The controller on the same object as of this structure version.
    uint64_t seenVersion_ = 0;
    const VehicleController* ownVehicle_ = nullptr;
};

} // namespace eng
