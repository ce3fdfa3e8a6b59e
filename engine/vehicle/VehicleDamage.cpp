/*
 * Polls the key each frame and looks the controller up only on a press, so no pointer to it is
 * kept between frames.
 */
#include "engine/vehicle/VehicleDamage.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleController.h"

namespace eng {

void VehicleDamage::reflect(TypeBuilder<VehicleDamage>& t) { t.field("enableRepairKey", &VehicleDamage::enableRepairKey); }

void VehicleDamage::update()
{
    // A lookup that finds nothing is tried again next frame.
    if (!input_) {
        input_ = engine().findSystem<Input>();
    }
    if (!enableRepairKey || !input_ || !input_->getKeyDown(Key::R)) {
        return;
    }
    if (VehicleController* vehicle = object().getComponent<VehicleController>()) {
        vehicle->ResetVehicle();
    }
}

} // namespace eng
