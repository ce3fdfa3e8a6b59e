#include "game/GameTypes.h"

#include "game/behaviours/BehaviourTypes.h"
#include "game/character/CharacterTypes.h"
#include "game/menus/MenuTypes.h"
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
}

} // namespace game
