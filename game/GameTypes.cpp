/*
 * Gathers the game's type registration and system setup behind two calls. Registration takes no
 * engine, as it fills a shared registry; the sound switch is added to the given engine, which
 * takes ownership.
 */
#include "game/GameTypes.h"

#include "engine/core/Engine.h"

#include "game/behaviours/BehaviourTypes.h"
#include "game/character/CharacterTypes.h"
#include "game/menus/MenuTypes.h"
#include "game/menus/SoundSettings.h"
#include "game/missions/MissionTypes.h"
#include "game/runlevels/RunLevelTypes.h"
#include "game/vehicles/VehicleGameTypes.h"

namespace game {

void registerGameTypes()
{
    registerRunLevelTypes();
    registerCharacterTypes();
    registerMenuTypes();
    registerBehaviourTypes();
    registerVehicleGameTypes();
    registerMissionTypes();
}

void installGameSystems(eng::Engine& engine) { engine.addSystem(std::make_unique<SoundSwitch>()); }

} // namespace game
