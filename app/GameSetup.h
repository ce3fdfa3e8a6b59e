#pragma once
#include <filesystem>

namespace eng {
class Engine;
}

namespace app {

// Registers every engine and game component type, once per process.
void registerAllTypes();
// Adds the engine's systems (input, interface, audio, physics) to a new engine.
void installSystems(eng::Engine& engine);
// The game's scenes folder: beside the executable's source tree, or GAME_SCENES_DIR.
std::filesystem::path scenesDir();

} // namespace app
