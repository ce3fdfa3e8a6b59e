/*
 * Gathers the start-up steps that main runs for a headless game, two of which it also hands to the
 * scenario runner as callbacks, so both prepare an engine alike.
 */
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

void installSystems(eng::Engine& engine) { eng::installEngineSystems(engine); }

std::filesystem::path scenesDir()
{
    // A variable that is set but empty counts as unset, so the compiled-in source folder is used.
    if (const char* dir = std::getenv("GAME_SCENES_DIR"); dir && *dir) {
        return dir;
    }
    return std::filesystem::path(GAME_SOURCE_DIR) / "scenes";
}

bool loadStartScene(eng::Engine& engine, const std::string& name)
{
    return name.empty() ? engine.loadSceneNow(0) : engine.loadSceneNow(name);
}

} // namespace app
