#pragma once

namespace eng {
class Engine;
}

namespace game {

// Registers every component type of the game with the engine's type registry.
void registerGameTypes();

// Adds the game's own engine systems: the sound switch.
void installGameSystems(eng::Engine& engine);

} // namespace game
