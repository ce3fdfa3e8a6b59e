/*
 * Looks the camera up afresh on each call; no main camera and a main camera without the component
 * end in the same exception.
 */
#include "game/missions/MissionCamera.h"

#include "engine/scene/Ref.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/visual/Camera.h"

namespace game {

eng::VehicleCameraController& missionCamera()
{
    eng::Camera* camera = eng::Camera::main();
    auto* follow = camera ? camera->getComponent<eng::VehicleCameraController>() : nullptr;
    if (!follow) {
        throw eng::MissingReference("VehicleCameraController (on the main camera)");
    }
    return *follow;
}

} // namespace game
