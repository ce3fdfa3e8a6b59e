/*
 * Fills an indicator while a tagged vehicle stands in the bay and, once it is full, parks the
 * vehicle and switches the path objects over to the walk to the valet. The trigger callbacks set
 * and clear isparkingtrue, update turns that into progress, and PlayerParkingPostionTransform acts
 * on the full indicator. The objective's OK then wakes the valet through ParkingboyScript.
 */
#include "game/missions/HotelParkingScript.h"

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/missions/FirstCollider.h"
#include "game/missions/ParkingboyScript.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void HotelParkingScript::reflect(eng::TypeBuilder<HotelParkingScript>& t)
{
    t.field("parkingimage", &HotelParkingScript::parkingimage)
        .field("car1", &HotelParkingScript::car1)
        .field("car2", &HotelParkingScript::car2)
        .field("car3", &HotelParkingScript::car3)
        .field("car4", &HotelParkingScript::car4)
        .field("parkingimageobject", &HotelParkingScript::parkingimageobject)
        .field("exitcarbutton", &HotelParkingScript::exitcarbutton)
        .field("hotelparkingpath", &HotelParkingScript::hotelparkingpath)
        .field("hotelparkingobjectivedialouge", &HotelParkingScript::hotelparkingobjectivedialouge)
        .field("parkingboypath", &HotelParkingScript::parkingboypath)
        .state("isparkingtrue", &HotelParkingScript::isparkingtrue)
        .op("PlayerParkingPostionTransform", &HotelParkingScript::PlayerParkingPostionTransform)
        .op("OKhotelparkingobjectivedialougeclicked", &HotelParkingScript::OKhotelparkingobjectivedialougeclicked);
}

void HotelParkingScript::onTriggerEnter(eng::Collider& other)
{
    if (firstColliderTagged(other, "sitcar")) {
        parkingimage->setEnabled(true);
        isparkingtrue = true;
    }
}

// Unlike entering, leaving has no tag check. It also puts back the bay object and path that
// parking hid, so the bay is ready for another try.
void HotelParkingScript::onTriggerExit(eng::Collider&)
{
    isparkingtrue = false;
    parkingimage->setFillAmount(0.0f);
    parkingimage->setEnabled(false);
    parkingimageobject->setActive(true);
    hotelparkingpath->setActive(true);
    parkingboypath->setActive(false);
}

void HotelParkingScript::update()
{
    // The fill counts seconds: at 0.02 seconds a frame it takes about 50 frames. Once full, the
    // first test fails, so the parking step does not run again from here until an exit empties the
    // indicator.
    if (parkingimage->fillAmount < 1.0f && isparkingtrue) {
        parkingimage->setFillAmount(parkingimage->fillAmount + engine().deltaTime());
        PlayerParkingPostionTransform();
    }
}

void HotelParkingScript::PlayerParkingPostionTransform()
{
    // Update calls this after every increment; nothing below runs until the indicator reads
    // exactly 1.
    if (parkingimage->fillAmount != 1.0f) {
        return;
    }
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").HideGameButtons();
    parkingimage->setEnabled(false);
    const eng::Ref<eng::Rigidbody>* cars[] = {&car1, &car2, &car3, &car4};
    const int bus = keys::SelectedBus.read(engine().store(), 1);
    // Bus 4 freezes car4, index 3. Any number outside 1 to 4 freezes none, but the button and the
    // objective still appear.
    if (bus >= 1 && bus <= 4) {
        (*cars[bus - 1])->setKinematic(true);
    }
    parkingimageobject->setActive(false);
    exitcarbutton->setActive(true);
    hotelparkingpath->setActive(false);
    parkingboypath->setActive(true);
    hotelparkingobjectivedialouge->setActive(true);
}

void HotelParkingScript::OKhotelparkingobjectivedialougeclicked()
{
    ParkingboyScript& valet = firstInScene<ParkingboyScript>(engine(), "ParkingboyScript (the valet)");
    valet.arrow->setActive(true);
    hotelparkingobjectivedialouge->setActive(false);
    valet.trigger().setEnabled(true);
}

} // namespace game
