/*
 * Adds the component types of the driving levels to the engine's type registry under fixed names.
 * It is one flat batch that is safe to repeat: the first call adds everything and later calls
 * return early. A new driving component needs its include above and a line in the batch.
 */
#include "game/vehicles/VehicleGameTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/menus/GameCompleteScript.h"
#include "game/menus/GameFailScript.h"
#include "game/menus/PauseMenuScript.h"
#include "game/missions/ObjectiveDialogScript.h"
#include "game/missions/ObjectiveDialogScript1.h"
#include "game/vehicles/CheckPointScript.h"
#include "game/vehicles/FlameAnimation.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/RigidbodyPause.h"
#include "game/vehicles/SpeedMeter.h"
#include "game/vehicles/SteerButton.h"
#include "game/vehicles/SteeringWheel.h"
#include "game/vehicles/StuntFailScript.h"
#include "game/vehicles/StuntFinalPosition.h"
#include "game/vehicles/TimeLord.h"
#include "game/vehicles/TimeTrialScript.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNitro.h"
#include "game/vehicles/VehicleStandardInput.h"

namespace game {

void registerVehicleGameTypes()
{
    eng::TypeRegistry& registry = eng::TypeRegistry::get();
    // One type stands for the whole batch. If GameplayScript were registered somewhere else first,
    // none of the others would be added here; if it were dropped from the batch, a second call
    // would register everything again.
    if (registry.find("GameplayScript")) {
        return;
    }
    // The text is the key that find() looks types up by, so the guard above has to use this same
    // spelling.
    registry.add<GameplayScript>("GameplayScript");
    registry.add<VehicleStandardInput>("VehicleStandardInput");
    registry.add<SteerButton>("SteerButton");
    registry.add<SteeringWheel>("SteeringWheel");
    registry.add<VehicleManager>("VehicleManager");
    registry.add<VehicleNitro>("VehicleNitro");
    registry.add<FlameAnimation>("FlameAnimation");
    registry.add<SpeedMeter>("SpeedMeter");
    registry.add<StuntFailScript>("StuntFailScript");
    registry.add<StuntFinalPosition>("StuntFinalPosition");
    registry.add<TimeTrialScript>("TimeTrialScript");
    registry.add<CheckPointScript>("CheckPointScript");
    registry.add<RigidbodyPause>("RigidbodyPause");
    registry.add<TimeLord>("TimeLord");
    // The objective dialogs that start every driving level, and its pause and result screens.
    registry.add<ObjectiveDialogScript>("ObjectiveDialogScript");
    registry.add<ObjectiveDialogScript1>("ObjectiveDialogScript1");
    registry.add<PauseMenuScript>("PauseMenuScript");
    registry.add<GameCompleteScript>("GameCompleteScript");
    registry.add<GameFailScript>("GameFailScript");
}

} // namespace game
