/*
 * Ties the vehicle camera's view points, distances, heights and damping to names in the type
 * registry. Nothing is computed here; the strings are what outside data refers to, so they must
 * outlast any renaming of members.
 */
#include "engine/vehicle/VehicleViewConfig.h"

#include "engine/scene/Object.h"

namespace eng {

void VehicleViewConfig::reflect(TypeBuilder<VehicleViewConfig>& t)
{
    t.field("lookAtPoint", &VehicleViewConfig::lookAtPoint)
        .field("driverViewPoint", &VehicleViewConfig::driverViewPoint)
        .field("frontViewPoint", &VehicleViewConfig::frontViewPoint)
        .field("viewDistance", &VehicleViewConfig::viewDistance)
        .field("viewHeight", &VehicleViewConfig::viewHeight)
        .field("viewDamping", &VehicleViewConfig::viewDamping)
        .field("viewMinDistance", &VehicleViewConfig::viewMinDistance)
        .field("viewMinHeight", &VehicleViewConfig::viewMinHeight);
}

} // namespace eng
