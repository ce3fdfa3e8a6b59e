/*
 * Fills an indicator while a tagged vehicle stands in the final bay, then holds the parked state
 * until something leaves. Entering and leaving switch Isfinalparking, and update both advances the
 * indicator and acts on it. The steps after its early return repeat every frame, which keeps the
 * view turning, while completionScheduled_ limits the level completion to one call.
 */
#include "game/missions/Hotelfinallparking.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "game/missions/FirstCollider.h"
#include "game/missions/MissionCamera.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void Hotelfinallparking::reflect(eng::TypeBuilder<Hotelfinallparking>& t)
{
    t.field("parkingimage", &Hotelfinallparking::parkingimage)
        .field("car1", &Hotelfinallparking::car1)
        .field("car2", &Hotelfinallparking::car2)
        .field("car3", &Hotelfinallparking::car3)
        .field("car4", &Hotelfinallparking::car4)
        .field("car1com", &Hotelfinallparking::car1com)
        .field("car2com", &Hotelfinallparking::car2com)
        .field("car3com", &Hotelfinallparking::car3com)
        .field("car4com", &Hotelfinallparking::car4com)
        .state("Isfinalparking", &Hotelfinallparking::Isfinalparking)
        .state("completionScheduled", &Hotelfinallparking::completionScheduled_)
        .op("ShowgameComplete", &Hotelfinallparking::ShowgameComplete);
}

void Hotelfinallparking::onTriggerEnter(eng::Collider& other)
{
    if (firstColliderTagged(other, "sitcar")) {
        parkingimage->setEnabled(true);
        Isfinalparking = true;
    }
}

// Leaving stops the turn and empties the indicator but does not touch completionScheduled_, so a
// completion already scheduled is neither cancelled here nor scheduled again on a second visit.
void Hotelfinallparking::onTriggerExit(eng::Collider&)
{
    Isfinalparking = false;
    parkingimage->setFillAmount(0.0f);
    parkingimage->setEnabled(false);
}

void Hotelfinallparking::update()
{
    if (parkingimage->fillAmount < 1.0f && Isfinalparking) {
        parkingimage->setFillAmount(parkingimage->fillAmount + engine().deltaTime());
    }
    // This is a separate test rather than an else of the fill above, so the frame that fills the
    // indicator goes straight on to parking.
    if (parkingimage->fillAmount != 1.0f || !Isfinalparking) {
        return;
    }
    const eng::Ref<eng::Object>* cars[] = {&car1, &car2, &car3, &car4};
    const eng::Ref<eng::Object>* coms[] = {&car1com, &car2com, &car3com, &car4com};
    const int bus = keys::SelectedBus.read(engine().store(), 1);
    if (bus >= 1 && bus <= 4) {
        eng::Rigidbody* body = (*cars[bus - 1])->getComponent<eng::Rigidbody>();
        if (!body) {
            throw eng::MissingReference("Rigidbody on " + (*cars[bus - 1])->path());
        }
        // This point is reached every frame while parked; the check keeps the body from being set
        // again once it is kinematic.
        if (!body->isKinematic()) {
            body->setKinematic(true);
        }
        eng::Object& view = **coms[bus - 1];
        const eng::Vec3 e = view.eulerAngles();
        // Each frame adds half a degree about y, so at 60 frames a second the view turns 30
        // degrees a second.
        view.setEulerAngles(eng::Vec3(e.x, e.y + kTurnPerFrame, e.z));
    }
    firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").HideGameButtons();
    missionCamera().followVelocity = false;
    parkingimage->setEnabled(false);
    if (eng::Object* path = object().findChild("parking path")) {
        path->setActive(false);
    }
    // Without the flag, each parked frame would schedule another ShowgameComplete.
    if (!completionScheduled_) {
        completionScheduled_ = true;
        invoke("ShowgameComplete", kCompleteDelay);
    }
}

void Hotelfinallparking::ShowgameComplete() { firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)").ShowGameComplete(); }

} // namespace game
