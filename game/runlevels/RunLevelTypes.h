#pragma once

namespace game {

// Registers the run levels' components: GameManager, test and PlayerController. Safe to call twice.
void registerRunLevelTypes();

} // namespace game
