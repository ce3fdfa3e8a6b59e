#pragma once

namespace game {

// Registers the components of the missions on foot.
void registerMissionTypes();

} // namespace game
