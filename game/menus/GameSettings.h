#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace eng {
class Engine;
class Log;
struct EngineSettings;
}

namespace game {

// The build's settings from game/settings.json: the game's title, the maker's pages, the character
// prices and the package identifier the build is published under.
struct GameSettings {
    std::string title;
    std::string developerPage;
    std::string socialPage;
    std::vector<int> busPrices;   // characters 2, 3 and 4
    std::string packageIdentifier;

    // The game's page in the web store, built from its package identifier.
    std::string storePage() const;

    // Reads a settings file; a missing or malformed file logs one error and gives empty settings.
    static GameSettings read(const std::filesystem::path& file, eng::Log& log);
    // The settings file beside the engine's scenes folder: <scenes>/../game/settings.json.
    static std::filesystem::path fileFor(const eng::Engine& engine);
    // The running game's settings, read once per settings file.
    static const GameSettings& of(eng::Engine& engine);
    // Gives an engine about to start the game's identity from the settings file beside its scenes.
    static void configure(eng::EngineSettings& settings);
};

} // namespace game
