/*
 * Runs the winning end of a level in two stages. The trigger takes the controls and the camera
 * away from the player at once, and GameComplete brings up the result screen after a delay. isOver
 * is the state shared with other code and also limits the sequence to one run.
 */
#include "game/vehicles/StuntFinalPosition.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"
#include "game/vehicles/VehicleCamera.h"
#include "game/vehicles/StuntFailScript.h"
#include "game/vehicles/VehicleStandardInput.h"

namespace game {

bool StuntFinalPosition::isOver = false;

void StuntFinalPosition::reflect(eng::TypeBuilder<StuntFinalPosition>& t)
{
    t.statik("isOver", &StuntFinalPosition::isOver).op("GameComplete", &StuntFinalPosition::GameComplete);
}

// Static, so it would otherwise still be set from the level finished before.
void StuntFinalPosition::start() { isOver = false; }

void StuntFinalPosition::onTriggerEnter(eng::Collider& other)
{
    // A vehicle can enter with several colliders or come back; only the first entry counts.
    if (!other.object().compareTag("Player") || isOver) {
        return;
    }
    stopCameraFollow();
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").HideGameButtons();
    isOver = true;
    firstInScene<VehicleStandardInput>(engine(), "VehicleStandardInput (the vehicle input)").SetSteerInput(-1.0f);
    if (StuntFailScript* fall = engine().findFirst<StuntFailScript>()) {
        fall->setEnabled(false);
    }
    GameplayScript::Instance()->livesPanel().setActive(false);
    onNamedObject<eng::Text>(engine(), "LevelEnd").setText("Level Complete . . .");
    engine().log().info("final......");
    // Leaves the "Level Complete" text on view before the result screen opens.
    invoke("GameComplete", kCompleteDelay);
}

void StuntFinalPosition::GameComplete() { firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").ShowGameComplete(); }

} // namespace game
