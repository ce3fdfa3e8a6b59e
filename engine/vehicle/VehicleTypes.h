#pragma once

namespace eng {

// Registers the vehicle components (again does nothing). They need the physics system installed.
void registerVehicleTypes();

} // namespace eng
