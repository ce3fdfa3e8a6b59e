#pragma once

namespace game {

// Registers the menu and scene-flow components.
void registerMenuTypes();

} // namespace game
