/*
 * Runs an endless chain of routines: each pass blinks one light twice and, as its last step,
 * starts a new routine for the other, so the two lights take turns.
 */
#include "game/missions/LensFlayerHandlerScript.h"

#include "engine/visual/LensFlare.h"

namespace game {

void LensFlayerHandlerScript::reflect(eng::TypeBuilder<LensFlayerHandlerScript>& t)
{
    t.field("car1BL", &LensFlayerHandlerScript::car1BL).field("car1RL", &LensFlayerHandlerScript::car1RL);
}

void LensFlayerHandlerScript::start() { startRoutine(blueLight()); }

eng::Routine LensFlayerHandlerScript::blueLight() { return flash(true); }

eng::Routine LensFlayerHandlerScript::redLight() { return flash(false); }

eng::Routine LensFlayerHandlerScript::flash(bool blue)
{
    const eng::Ref<eng::LensFlare>& light = blue ? car1BL : car1RL;
    light->setEnabled(true);
    co_await eng::WaitForSeconds{kFlash};
    light->setEnabled(false);
    co_await eng::WaitForSeconds{kFlash};
    light->setEnabled(true);
    co_await eng::WaitForSeconds{kFlash};
    light->setEnabled(false);
    // A pass lasts three waits of 0.1 plus this 0.2, or 0.5 seconds; blue and red together make
    // one second.
    co_await eng::WaitForSeconds{kHandOver};
    startRoutine(blue ? redLight() : blueLight());
}

} // namespace game
