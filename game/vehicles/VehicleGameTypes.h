#pragma once

namespace game {

// Registers the components of the driving levels: HUD, vehicle input and wheel, roster, nitro,
// finish and fall, the objective dialogs that start them, and their pause and result screens.
void registerVehicleGameTypes();

} // namespace game
