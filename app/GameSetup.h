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
// Loads the scene named `name` from the scene list, or the list's first when `name` is empty; false
// with the reason in `error` (an unknown name lists the names there are).
bool loadFirstScene(eng::Engine& engine, const std::string& name, std::string& error);
// The game's scenes folder: beside the executable's source tree, or GAME_SCENES_DIR.
std::filesystem::path scenesDir();

} // namespace app
