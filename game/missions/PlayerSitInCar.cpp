/*
 * Offers a walking figure the enter button at a vehicle's door and, when it is pressed, switches
 * the level from walking to driving. The trigger callbacks keep walker_ pointing at the figure in
 * the volume, and the button handler uses it to hide that figure. The handler also moves the
 * camera to the selected vehicle and swaps the on-screen controls.
 */
#include "game/missions/PlayerSitInCar.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WalkingCharacter.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/FirstCollider.h"
#include "game/missions/MissionCamera.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void PlayerSitInCar::reflect(eng::TypeBuilder<PlayerSitInCar>& t)
{
    t.field("carCom1", &PlayerSitInCar::carCom1)
        .field("carCom2", &PlayerSitInCar::carCom2)
        .field("carCom3", &PlayerSitInCar::carCom3)
        .field("carCom4", &PlayerSitInCar::carCom4)
        .field("player", &PlayerSitInCar::player)
        .field("enterCarButton", &PlayerSitInCar::enterCarButton)
        .field("joystick", &PlayerSitInCar::joystick)
        .field("exitButton", &PlayerSitInCar::exitButton)
        .state("walker", &PlayerSitInCar::walker_)
        .op("EnterButtonClicked", &PlayerSitInCar::EnterButtonClicked);
}

// The search goes up through the parents, since the collider may sit on a child of the figure. A
// collider without a walking figure leaves walker_ as it was.
void PlayerSitInCar::noteWalker(eng::Collider& other)
{
    if (auto* figure = other.object().getComponentInParent<eng::WalkingCharacter>()) {
        walker_.set(&figure->object());
    }
}

void PlayerSitInCar::onTriggerEnter(eng::Collider& other)
{
    noteWalker(other);
    if (firstColliderTagged(other, "sitcar")) {
        enterCarButton->setActive(true);
        engine().log().info("here");
    }
}

void PlayerSitInCar::onTriggerStay(eng::Collider& other)
{
    // Repeating this during the stay brings back the figure and the button after another
    // collider's exit has hidden the button.
    noteWalker(other);
    enterCarButton->setActive(true);
}

void PlayerSitInCar::onTriggerExit(eng::Collider& other)
{
    const auto* figure = other.object().getComponentInParent<eng::WalkingCharacter>();
    // Another figure leaving the volume doesn't erase the one remembered.
    if (figure && &figure->object() == walker_.get()) {
        walker_.clear();
    }
    enterCarButton->setActive(false);
}

void PlayerSitInCar::EnterButtonClicked()
{
    ExitCarScript& exit = firstInScene<ExitCarScript>(engine(), "ExitCarScript");
    exit.speedmeter->setActive(true);
    const eng::Ref<eng::Object>* coms[] = {&carCom1, &carCom2, &carCom3, &carCom4};
    const int bus = keys::SelectedBus.read(engine().store(), 1);
    // Bus numbers count from 1, so bus 3 takes coms[2], which is carCom3. A number outside 1 to 4
    // leaves the camera unchanged.
    if (bus >= 1 && bus <= 4) {
        eng::VehicleCameraController& camera = missionCamera();
        camera.target.set(&**coms[bus - 1]);
        camera.followVelocity = true;
    }
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").ShowGameButtons();
    joystick->setActive(false);
    player->setActive(false);
    // The figure that came to the door gets in too, whoever `player` names.
    if (eng::Object* figure = walker_.get()) {
        figure->setActive(false);
        walker_.clear();
    }
    enterCarButton->setActive(false);
    exitButton->setActive(true);
    exit.CarKinematicFalse();
}

} // namespace game
