/*
 * Handles a vehicle entering the fall volume, choosing between a respawn, a revive offer and the
 * end of the level. The choice rests on GameplayScript's life count and on isRevived, which
 * DoRevive sets. rb remembers the fallen body between the trigger and the later calls, so Respawn
 * needs a fall to have happened first. Once show() has set isgamefail, further falls are ignored.
 */
#include "game/vehicles/StuntFailScript.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"
#include "game/vehicles/VehicleCamera.h"
#include "game/vehicles/StuntFinalPosition.h"

namespace game {

bool StuntFailScript::isRevived = false;

void StuntFailScript::reflect(eng::TypeBuilder<StuntFailScript>& t)
{
    t.statik("isRevived", &StuntFailScript::isRevived)
        .field("failedimage", &StuntFailScript::failedimage)
        .state("isgamefail", &StuntFailScript::isgamefail)
        .state("rb", &StuntFailScript::rb)
        .op("Respawn", &StuntFailScript::Respawn)
        .op("DoRevive", &StuntFailScript::DoRevive)
        .op("Gameovershow", &StuntFailScript::Gameovershow)
        .op("show", &StuntFailScript::show);
}

void StuntFailScript::start()
{
    // The flag is static and outlives the component, so each start has to give the revive back.
    isRevived = false;
    isgamefail = false;
    rb.setFieldName("rb (the body of the vehicle that fell)");
    // Taken before any fall, while the vehicles still stand as the scene placed them.
    startRotations.clear();
    if (const eng::Object* cars = engine().findWithTag("Cars")) {
        for (eng::Object* vehicle : cars->children()) {
            startRotations.emplace_back(eng::Handle<eng::Object>(vehicle), vehicle->rotation());
        }
    }
}

void StuntFailScript::onTriggerEnter(eng::Collider& other)
{
    if (!other.object().compareTag("sitcar") || isgamefail) {
        return;
    }
    rb.set(other.object().getComponentInParent<eng::Rigidbody>());
    GameplayScript& hud = *GameplayScript::Instance();
    if (GameplayScript::totalLifes >= 1 && !isRevived) {
        // Held still only until Respawn, which releases the body again.
        rb->setKinematic(true);
        GameplayScript::totalLifes -= 1;
        Respawn();
    } else if (!isRevived) {
        // The body stays frozen while the dialog is open; DoRevive or show() releases it.
        rb->setKinematic(true);
        hud.reviveDialog->setActive(true);
    }
    // Reached by a fall after the revive with no lives left; the body is not frozen here and moves
    // on until show() runs.
    if (isRevived && GameplayScript::totalLifes <= 0) {
        Gameovershow();
    }
}

eng::Quat StuntFailScript::respawnRotation(const eng::Object& vehicle) const
{
    const GameplayScript& hud = *GameplayScript::Instance();
    if (hud.hasRespawnRotation()) {
        return hud.lastCheckPointRotaion;
    }
    for (const auto& [handle, rotation] : startRotations) {
        if (handle.get() == &vehicle) {
            return rotation;
        }
    }
    // For a vehicle that was not under "Cars" at the start: it keeps its heading, but pitch and
    // roll are dropped so that it stands upright.
    return eng::quatFromEuler(eng::Vec3(0.0f, vehicle.eulerAngles().y, 0.0f));
}

void StuntFailScript::Respawn()
{
    engine().log().info("Respawning");
    engine().setTimeScale(1.0f);
    eng::Object& vehicle = rb->object();
    vehicle.setPosition(GameplayScript::Instance()->lastCheckPointPosition);
    vehicle.setRotation(respawnRotation(vehicle));
    rb->setKinematic(false);
    // Without this the vehicle would leave the respawn point with the speed and spin of its fall.
    rb->setVelocity(eng::Vec3(0.0f));
    rb->setAngularVelocity(eng::Vec3(0.0f));
}

void StuntFailScript::DoRevive()
{
    isRevived = true;
    GameplayScript::Instance()->reviveDialog->setActive(false);
    Respawn();
}

void StuntFailScript::Gameovershow()
{
    GameplayScript::Instance()->livesPanel().setActive(false);
    // Runs show() by name two seconds later, so the name has to match the one registered in
    // reflect().
    invoke("show", 2.0f);
}

void StuntFailScript::show()
{
    GameplayScript::Instance()->reviveDialog->setActive(false);
    isgamefail = true;
    // Empty when show() is called without a fall before it.
    if (rb) {
        rb->setKinematic(false);
    }
    stopCameraFollow();
    GameplayScript& hud = firstInScene<GameplayScript>(engine(), "GameplayScript (the HUD)");
    hud.HideGameButtons();
    if (StuntFinalPosition* finish = engine().findFirst<StuntFinalPosition>()) {
        finish->setEnabled(false);
    }
    hud.ShowGameOver();
    failedimage->setEnabled(false);
}

} // namespace game
