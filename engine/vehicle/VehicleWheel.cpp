/*
 * Publishes the wheel's tuning values by name and remembers the pose the scene gave its object.
 * The step results, such as ground contact and skid, are left unregistered.
 */
#include "engine/vehicle/VehicleWheel.h"

#include "engine/scene/Object.h"

namespace eng {

void VehicleWheel::reflect(TypeBuilder<VehicleWheel>& t)
{
    t.field("radius", &VehicleWheel::radius)
        .field("suspensionRestLength", &VehicleWheel::suspensionRestLength)
        .field("suspensionTravel", &VehicleWheel::suspensionTravel)
        .field("suspensionStiffness", &VehicleWheel::suspensionStiffness)
        .field("dampingCompression", &VehicleWheel::dampingCompression)
        .field("dampingRelaxation", &VehicleWheel::dampingRelaxation)
        .field("frictionSlip", &VehicleWheel::frictionSlip)
        .field("rollInfluence", &VehicleWheel::rollInfluence)
        .field("steered", &VehicleWheel::steered)
        .field("driven", &VehicleWheel::driven)
        .field("braked", &VehicleWheel::braked)
        .field("handbraked", &VehicleWheel::handbraked);
}

// Must run before driving moves the object: afterwards its local transform shows the simulated
// wheel, no longer the point the suspension hangs from.
void VehicleWheel::awake()
{
    restPosition_ = object().localPosition();
    restRotation_ = object().localRotation();
}

} // namespace eng
