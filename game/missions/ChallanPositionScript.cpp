/*
 * Stops the walking player at the officer and opens the fine dialog, then closes it and brings in
 * the passenger once the fine is accepted. The dialog's own active state is the guard: while it is
 * showing, further entries are ignored. ExitCarScript supplies the joystick to hide, and its OK
 * handler calls DialougeBoxFalse.
 */
#include "game/missions/ChallanPositionScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/missions/ExitCarScript.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

void ChallanPositionScript::reflect(eng::TypeBuilder<ChallanPositionScript>& t)
{
    t.field("challandialouge", &ChallanPositionScript::challandialouge)
        .field("passengercharacter", &ChallanPositionScript::passengercharacter)
        .field("parkingpath", &ChallanPositionScript::parkingpath)
        .op("DialougeBoxFalse", &ChallanPositionScript::DialougeBoxFalse);
}

void ChallanPositionScript::onTriggerEnter(eng::Collider& other)
{
    if (!other.object().compareTag("challan") || challandialouge->activeInHierarchy()) {
        return;
    }
    eng::Store& store = engine().store();
    // Both stored axes are zeroed as the joystick goes, so no last deflection is left in the
    // store.
    keys::JoyStickValX.write(store, 0.0f);
    keys::JoyStickValY.write(store, 0.0f);
    firstInScene<ExitCarScript>(engine(), "ExitCarScript").MyJoystick->setActive(false);
    engine().log().info("joystick false");
    challandialouge->setActive(true);
}

void ChallanPositionScript::DialougeBoxFalse()
{
    challandialouge->setActive(false);
    parkingpath->setActive(false);
    passengercharacter->setActive(true);
    // A passenger without an Animator is still shown.
    if (auto* animator = passengercharacter->getComponentInChildren<eng::Animator>(true)) {
        animator->setEnabled(true);
    }
}

} // namespace game
