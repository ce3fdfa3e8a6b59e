/*
 * Reads the game's JSON settings from a path derived from the scenes folder. configure() reads the
 * file directly and copies only the package identifier into the engine settings, while of() serves
 * a running engine from a cache.
 */
#include "game/menus/GameSettings.h"

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace game {

GameSettings GameSettings::read(const std::filesystem::path& file, eng::Log& log)
{
    GameSettings settings;
    std::ifstream in(file);
    if (!in) {
        log.error("game settings " + file.string() + " cannot be read");
        return settings;
    }
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        settings.title = j.at("title").get<std::string>();
        settings.developerPage = j.at("developerPage").get<std::string>();
        settings.socialPage = j.at("socialPage").get<std::string>();
        settings.busPrices = j.at("busPrices").get<std::vector<int>>();
        settings.packageIdentifier = j.at("packageIdentifier").get<std::string>();
    } catch (const nlohmann::json::exception& e) {
        log.error("game settings " + file.string() + ": " + e.what());
        // A key missing halfway would leave the earlier fields filled, so the whole struct is
        // reset.
        settings = GameSettings{};
    }
    return settings;
}

std::string GameSettings::storePage() const { return "https://play.google.com/store/apps/details?id=" + packageIdentifier; }

namespace {
std::filesystem::path settingsBeside(std::filesystem::path scenes)
{
    // A trailing slash means no filename: "data/scenes/" first becomes "data/scenes", so that the
    // parent is "data" and the result data/game/settings.json.
    if (!scenes.has_filename()) {
        scenes = scenes.parent_path();
    }
    return scenes.parent_path() / "game" / "settings.json";
}
} // namespace

std::filesystem::path GameSettings::fileFor(const eng::Engine& engine) { return settingsBeside(engine.settings().scenesDir); }

void GameSettings::configure(eng::EngineSettings& settings)
{
    settings.packageIdentifier = read(settingsBeside(settings.scenesDir), eng::log()).packageIdentifier;
}

const GameSettings& GameSettings::of(eng::Engine& engine)
{
    // Inserting into a std::map leaves references to its entries valid, so earlier results of of()
    // stay usable. Empty settings from a failed read are cached too.
    static std::map<std::filesystem::path, GameSettings> cache;
    const std::filesystem::path file = fileFor(engine);
    auto it = cache.find(file);
    if (it == cache.end()) {
        it = cache.emplace(file, read(file, engine.log())).first;
    }
    return it->second;
}

} // namespace game
