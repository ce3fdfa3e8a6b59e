#pragma once

namespace game {

// Clears the follow target of the main camera's vehicle camera: the camera stops following the
// vehicle. A main camera without one is left as it is.
void stopCameraFollow();

} // namespace game
