#pragma once

namespace eng {
class VehicleCameraController;
}

namespace game {

// The vehicle camera on the main camera; a missing reference naming it when there is none.
eng::VehicleCameraController& missionCamera();

} // namespace game
