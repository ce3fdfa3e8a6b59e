#include "game/GameTypes.h"

#include "game/character/CharacterTypes.h"
#include "game/menus/MenuTypes.h"
#include "game/missions/MissionTypes.h"
#include "game/runlevels/RunLevelTypes.h"
#include "game/vehicles/VehicleGameTypes.h"

namespace game {

void registerGameTypes()
{
    registerRunLevelTypes();
    registerCharacterTypes();
    registerMenuTypes();
    registerVehicleGameTypes();
    registerMissionTypes();
}

} // namespace game
