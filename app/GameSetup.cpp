#include "app/GameSetup.h"

#include "engine/EngineTypes.h"
#include "engine/core/Engine.h"
#include "game/GameTypes.h"
#include "game/menus/GameSettings.h"

#include <cstdlib>

namespace app {

void registerAllTypes()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    eng::registerEngineTypes();
    game::registerGameTypes();
}

void configure(eng::EngineSettings& settings)
{
    settings.dataFolderName = "stripe-rush";
    settings.dataDirVariable = "STRIPE_RUSH_DATA_DIR";
    game::GameSettings::configure(settings);
}

void installSystems(eng::Engine& engine)
{
    eng::installEngineSystems(engine);
    game::installGameSystems(engine);
}

bool loadFirstScene(eng::Engine& engine, const std::string& name, std::string& error)
{
    if (name.empty()) {
        if (engine.loadSceneNow(0)) {
            return true;
        }
        error = "the first scene cannot be loaded";
        return false;
    }
    if (engine.sceneList().indexOf(name) < 0) {
        std::string names;
        for (const eng::SceneEntry& entry : engine.sceneList().entries()) {
            names += (names.empty() ? "" : ", ") + entry.name;
        }
        error = "no scene named \"" + name + "\" in " + (engine.settings().scenesDir / "list.json").string() +
                " (scenes: " + names + ")";
        return false;
    }
    if (!engine.loadSceneNow(name)) {
        error = "the scene \"" + name + "\" cannot be loaded";
        return false;
    }
    return true;
}

std::filesystem::path scenesDir()
{
    if (const char* dir = std::getenv("GAME_SCENES_DIR"); dir && *dir) {
        return dir;
    }
    return std::filesystem::path(GAME_SOURCE_DIR) / "scenes";
}

} // namespace app
