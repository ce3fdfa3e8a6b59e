/*
 * Adds the vehicle components to the shared type registry under their string names, once however
 * often it is called.
 */
#include "engine/vehicle/VehicleTypes.h"

#include "engine/vehicle/VehicleCameraController.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleDamage.h"
#include "engine/vehicle/VehicleKeyboardInput.h"
#include "engine/vehicle/VehicleSound.h"
#include "engine/vehicle/VehicleTelemetry.h"
#include "engine/vehicle/VehicleViewConfig.h"
#include "engine/vehicle/VehicleWheel.h"

namespace eng {

void registerVehicleTypes()
{
    TypeRegistry& r = TypeRegistry::get();
    // VehicleController stands for the whole set: it is added first, so finding it means an
    // earlier call got here, and nothing is added twice.
    if (r.find("VehicleController")) {
        return;
    }
    r.add<VehicleController>("VehicleController");
    r.add<VehicleWheel>("VehicleWheel");
    r.add<VehicleCameraController>("VehicleCameraController");
    r.add<VehicleTelemetry>("VehicleTelemetry");
    r.add<VehicleDamage>("VehicleDamage");
    r.add<VehicleViewConfig>("VehicleViewConfig");
    r.add<VehicleKeyboardInput>("VehicleKeyboardInput");
    r.add<VehicleSound>("VehicleSound");
}

} // namespace eng
