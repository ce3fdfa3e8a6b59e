/*
 * Hands control from the vehicle to the player on foot, then plays out the end of the mission as a
 * chain of delayed calls. ExitCarClicked does the hand-over; OkButtonclicked closes the fine and
 * schedules the dance offer; either answer schedules Gamecomplete, which asks the HUD to show the
 * result. The delayed steps are linked by the names given to invoke, which must match the ops
 * listed in reflect.
 */
#include "game/missions/ExitCarScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "game/missions/ChallanPositionScript.h"
#include "game/missions/MissionCamera.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void ExitCarScript::reflect(eng::TypeBuilder<ExitCarScript>& t)
{
    t.field("playerPos1", &ExitCarScript::playerPos1)
        .field("playerPos2", &ExitCarScript::playerPos2)
        .field("playerPos3", &ExitCarScript::playerPos3)
        .field("playerPos4", &ExitCarScript::playerPos4)
        .field("player", &ExitCarScript::player)
        .field("joystick", &ExitCarScript::joystick)
        .field("carKinematic1", &ExitCarScript::carKinematic1)
        .field("carKinematic2", &ExitCarScript::carKinematic2)
        .field("carKinematic3", &ExitCarScript::carKinematic3)
        .field("carKinematic4", &ExitCarScript::carKinematic4)
        .field("playerCom", &ExitCarScript::playerCom)
        .field("exitCarButton", &ExitCarScript::exitCarButton)
        .field("PlayerAnimator", &ExitCarScript::PlayerAnimator)
        .field("FakePoliceMan", &ExitCarScript::FakePoliceMan)
        .field("MyJoystick", &ExitCarScript::MyJoystick)
        .field("GPsound", &ExitCarScript::GPsound)
        .field("Dancesound", &ExitCarScript::Dancesound)
        .field("DanceDialog", &ExitCarScript::DanceDialog)
        .field("speedmeter", &ExitCarScript::speedmeter)
        .op("ExitCarClicked", &ExitCarScript::ExitCarClicked)
        .op("CarKinematicFalse", &ExitCarScript::CarKinematicFalse)
        .op("OkButtonclicked", &ExitCarScript::OkButtonclicked)
        .op("ShowDancingDialog", &ExitCarScript::ShowDancingDialog)
        .op("DanceDialogYesButtonClicked", &ExitCarScript::DanceDialogYesButtonClicked)
        .op("DanceDialogNoButtonClicked", &ExitCarScript::DanceDialogNoButtonClicked)
        .op("StartDance", &ExitCarScript::StartDance)
        .op("InvokeGameCompleteAfterDance", &ExitCarScript::InvokeGameCompleteAfterDance)
        .op("InvokeGameCompleteWithoutDance", &ExitCarScript::InvokeGameCompleteWithoutDance)
        .op("Gamecomplete", &ExitCarScript::Gamecomplete);
}

void ExitCarScript::setKinematic(bool kinematic)
{
    // The list holds pointers to the four reference fields, so the references are used in place.
    // All four bodies get the same state, whichever bus is selected.
    for (const eng::Ref<eng::Rigidbody>* body : {&carKinematic1, &carKinematic2, &carKinematic3, &carKinematic4}) {
        (*body)->setKinematic(kinematic);
    }
}

void ExitCarScript::ExitCarClicked()
{
    speedmeter->setActive(false);
    engine().log().info("Exit Car button Clicked");
    player->setActive(true);
    joystick->setActive(true);
    exitCarButton->setActive(false);
    eng::VehicleCameraController& camera = missionCamera();
    // The camera follows playerCom, a separate reference from the player object that is activated
    // and moved here.
    camera.target.set(&*playerCom);
    camera.followVelocity = false;
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").HideGameButtons();
    setKinematic(true);
    const eng::Ref<eng::Object>* places[] = {&playerPos1, &playerPos2, &playerPos3, &playerPos4};
    const int bus = keys::SelectedBus.read(engine().store(), 1);
    // Bus 2 puts the player at playerPos2, index 1. A number outside 1 to 4 leaves the player
    // where it was, with the rest of the hand-over already done.
    if (bus >= 1 && bus <= 4) {
        player->setPosition((*places[bus - 1])->position());
    }
}

void ExitCarScript::CarKinematicFalse() { setKinematic(false); }

void ExitCarScript::OkButtonclicked()
{
    // The fine dialog belongs to ChallanPositionScript, so closing it and showing the passenger
    // are left to that class.
    firstInScene<ChallanPositionScript>(engine(), "ChallanPositionScript (the traffic officer)").DialougeBoxFalse();
    GPsound->setEnabled(false);
    invoke("ShowDancingDialog", kDanceOfferDelay);
}

void ExitCarScript::ShowDancingDialog() { DanceDialog->setActive(true); }

void ExitCarScript::DanceDialogYesButtonClicked()
{
    // The 18 seconds to completion start counting here, not when the dance begins. StartDance
    // comes 1 second later, which leaves the dance about 17 seconds.
    InvokeGameCompleteAfterDance();
    DanceDialog->setActive(false);
    invoke("StartDance", kDanceStartDelay);
}

void ExitCarScript::StartDance()
{
    Dancesound->setEnabled(true);
    // Harry is detached before PlayerAnimator is switched off below; still a child, it would be
    // inactive along with its parent. Without a child of that name the step is skipped.
    if (eng::Object* harry = PlayerAnimator->findChild("Harry")) {
        harry->setParent(nullptr, true);
    }
    FakePoliceMan->setActive(true);
    FakePoliceMan->setPosition(PlayerAnimator->position());
    PlayerAnimator->setActive(false);
}

void ExitCarScript::DanceDialogNoButtonClicked()
{
    // Declining skips StartDance altogether, so only the 2 second wait stands between the answer
    // and the completion.
    InvokeGameCompleteWithoutDance();
    DanceDialog->setActive(false);
}

void ExitCarScript::InvokeGameCompleteAfterDance() { invoke("Gamecomplete", kCompleteAfterDance); }

void ExitCarScript::InvokeGameCompleteWithoutDance() { invoke("Gamecomplete", kCompleteWithoutDance); }

void ExitCarScript::Gamecomplete() { firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").ShowGameComplete(); }

} // namespace game
