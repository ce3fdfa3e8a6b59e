/*
 * Plays a timed camera change when a vehicle enters a stunt volume. onTriggerEnter() uses up the
 * volume and starts a chain of delayed calls: comMoveStunt() releases the camera and, through
 * timescalehalf(), schedules stuntbreak(), which restores everything. The HUD and camera are
 * looked up afresh at each step, so nothing is held between them.
 */
#include "game/vehicles/RigidbodyPause.h"

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/SceneLookup.h"

namespace game {

namespace {

GameplayScript& hud(eng::Engine& engine) { return firstInScene<GameplayScript>(engine, "GameplayScript (the HUD)"); }

eng::VehicleCameraController& followCamera(eng::Engine& engine)
{
    return firstInScene<eng::VehicleCameraController>(engine, "VehicleCameraController (the follow camera)");
}

} // namespace

void RigidbodyPause::reflect(eng::TypeBuilder<RigidbodyPause>& t)
{
    t.op("comMoveStunt", &RigidbodyPause::comMoveStunt)
        .op("timescalehalf", &RigidbodyPause::timescalehalf)
        .op("stuntbreak", &RigidbodyPause::stuntbreak);
}

void RigidbodyPause::onTriggerEnter(eng::Collider& other)
{
    if (!other.object().compareTag("stunt")) {
        return;
    }
    eng::BoxCollider* volume = other.object().getComponent<eng::BoxCollider>();
    // A second collider of the car entering in the same step finds the volume used.
    if (!volume || !volume->enabled()) {
        return;
    }
    // Nothing in this class enables the volume again, so each one triggers a single time.
    volume->setEnabled(false);
    hud(engine()).resetbutton->setActive(false);
    // The string matches an op name in reflect(), as does "stuntbreak" below; keep them in step
    // when renaming.
    invoke("comMoveStunt", kCameraDelay);
}

void RigidbodyPause::comMoveStunt()
{
    followCamera(engine()).followVelocity = false;
    timescalehalf();
}

// Counted from the camera change, not from the trigger: 0.4 + 1.5 = 1.9.
void RigidbodyPause::timescalehalf() { invoke("stuntbreak", kStuntLength); }

void RigidbodyPause::stuntbreak()
{
    engine().setTimeScale(1.0f);
    followCamera(engine()).followVelocity = true;
    hud(engine()).resetbutton->setActive(true);
}

} // namespace game
