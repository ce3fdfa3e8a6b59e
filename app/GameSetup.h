#pragma once
#include <filesystem>
#include <string>

namespace eng {
class Engine;
struct EngineSettings;
}

namespace app {

// Registers every engine and game component type, once per process.
void registerAllTypes();
// Settles the settings of an engine about to run the game (its identity from the game's settings).
void configure(eng::EngineSettings& settings);
// Adds the engine's systems (input, interface, audio, physics) to a new engine.
void installSystems(eng::Engine& engine);
// Loads the named scene of the scene list, or the one at build index 0 when the name is empty.
bool loadStartScene(eng::Engine& engine, const std::string& name);
// The game's scenes folder: beside the executable's source tree, or GAME_SCENES_DIR.
std::filesystem::path scenesDir();

} // namespace app
