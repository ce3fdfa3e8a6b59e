/*
 * Runs the valet hand-over in stages: the trigger opens a dialog, its OK handler stages a short
 * scene, and a delayed call puts the valet figure in the player's place. The OK handler starts the
 * key routine and schedules the last stage separately, so the two run side by side on their own
 * timers. The scene camera replaces the main camera handle at the start, and the last stage swaps
 * them back.
 */
#include "game/missions/ParkingboyScript.h"

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/FirstCollider.h"
#include "game/missions/HotelParkingScript.h"
#include "game/missions/MissionCamera.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void ParkingboyScript::reflect(eng::TypeBuilder<ParkingboyScript>& t)
{
    t.field("fakeparkingboy", &ParkingboyScript::fakeparkingboy)
        .field("parkingboyoriginal", &ParkingboyScript::parkingboyoriginal)
        .field("myplayer", &ParkingboyScript::myplayer)
        .field("parkingboydialouge", &ParkingboyScript::parkingboydialouge)
        .field("parkingboycamerapivot", &ParkingboyScript::parkingboycamerapivot)
        .field("parkingboypath", &ParkingboyScript::parkingboypath)
        .field("finalparkingpath", &ParkingboyScript::finalparkingpath)
        .field("parkingboyoriginalcom", &ParkingboyScript::parkingboyoriginalcom)
        .field("arrow", &ParkingboyScript::arrow)
        .field("parkingcharacters", &ParkingboyScript::parkingcharacters)
        .field("parkingcamera", &ParkingboyScript::parkingcamera)
        .field("maincamerahandle", &ParkingboyScript::maincamerahandle)
        .field("businessmankey", &ParkingboyScript::businessmankey)
        .field("valletboykey", &ParkingboyScript::valletboykey)
        .op("parkingboyokbuttonclicked", &ParkingboyScript::parkingboyokbuttonclicked)
        .op("parkingboyscripthandler", &ParkingboyScript::parkingboyscripthandler);
}

// Throws a missing reference that names this object's path when there is no box, so callers can
// use the result without a null check.
eng::BoxCollider& ParkingboyScript::trigger() const
{
    eng::BoxCollider* box = getComponent<eng::BoxCollider>();
    if (!box) {
        throw eng::MissingReference("BoxCollider (the valet's trigger) on " + object().path());
    }
    return *box;
}

void ParkingboyScript::onTriggerEnter(eng::Collider& other)
{
    if (firstColliderTagged(other, "parkingboy")) {
        parkingboydialouge->setActive(true);
        engine().log().info("parking boy is here");
    }
}

void ParkingboyScript::parkingboyokbuttonclicked()
{
    parkingcharacters->setActive(true);
    startRoutine(keychange());
    parkingcamera->setActive(true);
    parkingboydialouge->setActive(false);
    fakeparkingboy->setActive(false);
    myplayer->setActive(false);
    parkingboypath->setActive(false);
    arrow->setActive(false);
    // With this box off, a later entry can't reopen the dialog and start the hand-over a second
    // time.
    trigger().setEnabled(false);
    HotelParkingScript& bay = firstInScene<HotelParkingScript>(engine(), "HotelParkingScript (the entrance bay)");
    eng::BoxCollider* bayTrigger = bay.getComponent<eng::BoxCollider>();
    if (!bayTrigger) {
        throw eng::MissingReference("BoxCollider (the entrance bay's trigger) on " + bay.object().path());
    }
    bayTrigger->setEnabled(false);
    maincamerahandle->setActive(false);
    // The string must match the op name registered in reflect. At 3.0 seconds it fires 1.8 seconds
    // after the keys change at 1.2.
    invoke("parkingboyscripthandler", kHandOverTime);
}

// Swaps the two key objects partway through the scene. The wait suspends this routine alone, so
// the OK handler carries on and schedules the final stage.
eng::Routine ParkingboyScript::keychange()
{
    businessmankey->setActive(true);
    co_await eng::WaitForSeconds{kKeyChangeTime};
    businessmankey->setActive(false);
    valletboykey->setActive(true);
}

void ParkingboyScript::parkingboyscripthandler()
{
    parkingcamera->setActive(false);
    maincamerahandle->setActive(true);
    parkingcharacters->setActive(false);
    parkingboyoriginal->setActive(true);
    missionCamera().target.set(&*parkingboycamerapivot);
    finalparkingpath->setActive(true);
    ExitCarScript& exit = firstInScene<ExitCarScript>(engine(), "ExitCarScript");
    // From here on ExitCarScript works with the valet figure instead of the player references it
    // held before.
    exit.player.set(&*parkingboyoriginal);
    exit.playerCom.set(&*parkingboyoriginalcom);
}

} // namespace game
