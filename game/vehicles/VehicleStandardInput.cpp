/*
 * Collects driving input from buttons, tilt and keyboard into a few plain values and passes them
 * to the driven vehicle. The frame update and the button methods write MyRaceInput and
 * MySteerInput, and the last writer wins; the physics step reads them and works out throttle,
 * brake, steering and handbrake. Resets travel the same way, as a flag raised at any time and used
 * up in the next physics step. The frame update also moves the follow camera while braking.
 */
#include "game/vehicles/VehicleStandardInput.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyField.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/visual/LensFlare.h"
#include "game/vehicles/StuntFinalPosition.h"

#include <algorithm>

namespace game {

bool VehicleStandardInput::istilt = false;

void VehicleStandardInput::reflect(eng::TypeBuilder<VehicleStandardInput>& t)
{
    t.statik("istilt", &VehicleStandardInput::istilt)
        .field("target", &VehicleStandardInput::target)
        .field("continuousForwardAndReverse", &VehicleStandardInput::continuousForwardAndReverse)
        .field("steerAxis", &VehicleStandardInput::steerAxis)
        .field("throttleAndBrakeAxis", &VehicleStandardInput::throttleAndBrakeAxis)
        .field("resetVehicleKey", &VehicleStandardInput::resetVehicleKey)
        .field("MyRaceInput", &VehicleStandardInput::MyRaceInput)
        .field("MySteerInput", &VehicleStandardInput::MySteerInput)
        .field("myhandbrakeinput", &VehicleStandardInput::myhandbrakeinput)
        .field("isbrakecamera", &VehicleStandardInput::isbrakecamera)
        .field("cameramaxval", &VehicleStandardInput::cameramaxval)
        .field("cameraminval", &VehicleStandardInput::cameraminval)
        .field("isdrift", &VehicleStandardInput::isdrift)
        .field("drifton", &VehicleStandardInput::drifton)
        .state("cameradistance", &VehicleStandardInput::cameradistance)
        .state("m_doReset", &VehicleStandardInput::m_doReset)
        .op("SetRaceInput", &VehicleStandardInput::SetRaceInput)
        .op("brakedown", &VehicleStandardInput::brakedown)
        .op("brakeup", &VehicleStandardInput::brakeup)
        .op("SetSteerInput", &VehicleStandardInput::SetSteerInput)
        .op("SetTilt", &VehicleStandardInput::SetTilt)
        .op("DriftButtonClicked", &VehicleStandardInput::DriftButtonClicked)
        .op("ResetCar", &VehicleStandardInput::ResetCar);
}

void VehicleStandardInput::awake()
{
    cameradistance.setFieldName("cameradistance (the scene's vehicle camera)");
    cameradistance.set(engine().findFirst<eng::VehicleCameraController>());
}

void VehicleStandardInput::onEnable()
{
    if (!target) {
        target.set(getComponent<eng::VehicleController>());
    }
}

void VehicleStandardInput::start()
{
    istilt = false;
    MyRaceInput = 0.0f;
    MySteerInput = 0.0f;
    myhandbrakeinput = 0.0f;
    isbrakecamera = false;
    isdrift = true;
}

void VehicleStandardInput::fixedUpdate()
{
    if (!target) {
        return;
    }
    float steer = std::clamp(MySteerInput, -1.0f, 1.0f);
    const float forward = std::clamp(MyRaceInput, 0.0f, 1.0f);
    const float reverse = std::clamp(-MyRaceInput, 0.0f, 1.0f);
    float handbrake = myhandbrakeinput;
    // Once isOver is set the player's steering is overridden with full left lock and a full
    // handbrake, whatever the inputs say.
    if (StuntFinalPosition::isOver) {
        steer = -1.0f;
        handbrake = 1.0f;
    }
    float throttle = 0.0f;
    float brake = 0.0f;
    // One input both brakes and reverses, depending on the speed. With MyRaceInput -1 at speed 10
    // the brake is 1; once the speed is down to 0.1 the throttle becomes -1 and the car backs up.
    // Forward input while rolling backwards likewise brakes first.
    if (continuousForwardAndReverse) {
        const float speed = target->forwardSpeed();
        if (speed > 0.1f) {
            throttle = forward;
            brake = reverse;
        } else if (reverse > 0.1f) {
            throttle = -reverse;
        } else if (forward > 0.1f && speed < -0.1f) {
            brake = forward;
        } else if (forward > 0.1f) {
            throttle = forward;
        }
    } else if (eng::input().getKey(eng::Key::LeftControl) || eng::input().getKey(eng::Key::RightControl)) {
        // With Ctrl held only reverse counts: forward input is dropped and the brake stays 0.
        throttle = -reverse;
    } else {
        throttle = forward;
        brake = reverse;
    }
    target->steerInput = steer;
    target->throttleInput = throttle;
    target->brakeInput = brake;
    target->handbrakeInput = handbrake;
    // The key press is seen in a frame, which may have no physics step; the flag keeps it until
    // one comes.
    if (m_doReset) {
        target->ResetVehicle();
        m_doReset = false;
    }
}

void VehicleStandardInput::update()
{
    eng::VehicleCameraController& camera = *cameradistance;
    const float step = kBrakeCameraSpeed * engine().deltaTime();
    if (isbrakecamera) {
        camera.followDistance -= step;
    }
    if (camera.followDistance < cameraminval) {
        camera.followDistance = cameraminval;
    }
    if (!isbrakecamera) {
        camera.followDistance += step;
    }
    // The upper limit waits while braking, so a camera that starts beyond cameramaxval glides in
    // by 0.6 per second instead of jumping.
    if (camera.followDistance > cameramaxval && !isbrakecamera) {
        camera.followDistance = cameramaxval;
    }
    if (istilt) {
        MySteerInput = eng::input().accelerationX();
    }
    if (target && eng::input().getKeyDown(resetVehicleKey)) {
        m_doReset = true;
    }
    keyboard();
}

void VehicleStandardInput::keyboard()
{
    const eng::Input& in = eng::input();
    if (in.getKeyDown(eng::Key::Space)) {
        brakedown();
    } else if (in.getKeyUp(eng::Key::Space)) {
        brakeup();
        // Forgetting the axis makes a key still held count as a change: with the axis at 1,
        // brakeup leaves the race input at 0 and the code below writes 1 again in this frame.
        lastThrottleAxis = 0.0f;
    }
    const float steer = std::clamp(in.getAxis(steerAxis), -1.0f, 1.0f);
    // Only a change is written. An axis at rest would otherwise put 0 over the on-screen buttons
    // every frame and switch tilt off.
    if (steer != lastSteerAxis) {
        lastSteerAxis = steer;
        SetSteerInput(steer);
    }
    const float throttle = std::clamp(in.getAxis(throttleAndBrakeAxis), -1.0f, 1.0f);
    if (throttle != lastThrottleAxis && !in.getKey(eng::Key::Space)) {
        lastThrottleAxis = throttle;
        SetRaceInput(throttle);
    }
}

void VehicleStandardInput::SetRaceInput(float value)
{
    MyRaceInput = value;
    if (value < 0.0f) {
        backLights(true);
    }
}

void VehicleStandardInput::brakedown()
{
    isbrakecamera = true;
    MyRaceInput = -1.0f;
    backLights(true);
}

void VehicleStandardInput::brakeup()
{
    isbrakecamera = false;
    MyRaceInput = 0.0f;
    backLights(false);
}

void VehicleStandardInput::backLights(bool on)
{
    eng::Object* body = target->object().findChild("body");
    eng::Object* flare = body ? body->findChild("BackLightFlare") : nullptr;
    if (!flare) {
        throw eng::MissingReference("target (its \"body/BackLightFlare\")");
    }
    // The first child is optional and skipped if absent or without a LensFlare; only a missing
    // BackLightFlare throws.
    for (eng::Object* o : {flare, flare->child(0)}) {
        if (eng::LensFlare* light = o ? o->getComponent<eng::LensFlare>() : nullptr) {
            light->setEnabled(on);
        }
    }
}

void VehicleStandardInput::DriftButtonClicked()
{
    eng::VehicleController* vehicle = target ? target.get() : engine().findFirst<eng::VehicleController>();
    if (!vehicle) {
        throw eng::MissingReference("target (the driven vehicle)");
    }
    // isdrift holds what the next click will do. It starts true, so the first click shows drifton
    // and turns traction control off, and the second undoes both.
    drifton->setActive(isdrift);
    vehicle->tractionControl = !isdrift;
    isdrift = !isdrift;
}

void VehicleStandardInput::SetSteerInput(float value)
{
    // Tilt has to end here, or the next update would overwrite the value with the phone's.
    istilt = false;
    MySteerInput = value;
}

void VehicleStandardInput::SetTilt()
{
    istilt = true;
    MySteerInput = eng::input().accelerationX();
}

void VehicleStandardInput::ResetCar() { m_doReset = true; }

} // namespace game
