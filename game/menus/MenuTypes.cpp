/*
 * Adds the menu components to the shared type registry, each under a string equal to its class
 * name.
 */
#include "game/menus/MenuTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/menus/BusSelectionScriptNew.h"
#include "game/menus/EnvironmentHandler.h"
#include "game/menus/GameConstants.h"
#include "game/menus/LevelManagerScript.h"
#include "game/menus/LevelSelectionScript.h"
#include "game/menus/LevelSelectionScriptScroll.h"
#include "game/menus/MainMenuAnimationScript.h"
#include "game/menus/MainMenuScriptNew.h"
#include "game/menus/ModeSelectionScript.h"
#include "game/menus/SoundSettings.h"
#include "game/menus/Splash.h"

namespace game {

// The string is the registry's key and does not follow a rename of the C++ class, so it has to be
// edited by hand. A further component needs its include above and its own line here. The driving
// levels' dialogs, such as PauseMenuScript, are not part of this list.
void registerMenuTypes()
{
    eng::TypeRegistry& registry = eng::TypeRegistry::get();
    registry.add<Splash>("Splash");
    registry.add<EnvironmentHandler>("EnvironmentHandler");
    registry.add<GameConstants>("GameConstants");
    registry.add<MainMenuScriptNew>("MainMenuScriptNew");
    registry.add<MainMenuAnimationScript>("MainMenuAnimationScript");
    registry.add<BusSelectionScriptNew>("BusSelectionScriptNew");
    registry.add<LevelSelectionScript>("LevelSelectionScript");
    registry.add<LevelSelectionScriptScroll>("LevelSelectionScriptScroll");
    registry.add<ModeSelectionScript>("ModeSelectionScript");
    registry.add<LevelManagerScript>("LevelManagerScript");
    registry.add<SoundSettings>("SoundSettings");
}

} // namespace game
