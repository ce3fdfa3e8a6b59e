/*
 * Cuts the link between the main camera and its vehicle; with no main camera, nothing happens.
 */
#include "game/vehicles/VehicleCamera.h"

#include "engine/vehicle/VehicleCameraController.h"
#include "engine/visual/Camera.h"

namespace game {

void stopCameraFollow()
{
    if (eng::Camera* camera = eng::Camera::main()) {
        if (auto* follow = camera->getComponent<eng::VehicleCameraController>()) {
            follow->target.clear();
        }
    }
}

} // namespace game
