/*
 * Sets the mission camera's follow height to a fixed value when an object tagged "sitcar" enters
 * the trigger.
 */
#include "game/missions/OffRoundAngle.h"

#include "engine/physics/Collider.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "game/missions/MissionCamera.h"

namespace game {

void OffRoundAngle::onTriggerEnter(eng::Collider& other)
{
    if (other.object().compareTag("sitcar")) {
        missionCamera().followHeight = kHeight;
    }
}

} // namespace game
