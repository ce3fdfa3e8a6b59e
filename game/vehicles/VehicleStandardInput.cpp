#include "game/vehicles/VehicleStandardInput.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyField.h"

namespace game {

bool VehicleStandardInput::istilt = false;

void VehicleStandardInput::reflect(eng::TypeBuilder<VehicleStandardInput>& t)
{
    t.statik("istilt", &VehicleStandardInput::istilt)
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
        .state("m_doReset", &VehicleStandardInput::m_doReset)
        .op("SetRaceInput", &VehicleStandardInput::SetRaceInput)
        .op("brakedown", &VehicleStandardInput::brakedown)
        .op("brakeup", &VehicleStandardInput::brakeup)
        .op("SetSteerInput", &VehicleStandardInput::SetSteerInput)
        .op("SetTilt", &VehicleStandardInput::SetTilt)
        .op("ResetCar", &VehicleStandardInput::ResetCar);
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

void VehicleStandardInput::update()
{
    if (istilt) {
        MySteerInput = eng::input().accelerationX();
    }
    keyboard();
}

void VehicleStandardInput::keyboard()
{
    using eng::Key;
    const eng::Input& in = eng::input();
    const auto held = [&](Key a, Key b) { return in.getKey(a) || in.getKey(b); };
    const auto pressed = [&](Key a, Key b) { return in.getKeyDown(a) || in.getKeyDown(b); };
    const auto released = [&](Key a, Key b) { return in.getKeyUp(a) || in.getKeyUp(b); };

    if (pressed(Key::LeftArrow, Key::A) || pressed(Key::RightArrow, Key::D) || released(Key::LeftArrow, Key::A) ||
        released(Key::RightArrow, Key::D)) {
        SetSteerInput((held(Key::RightArrow, Key::D) ? 1.0f : 0.0f) - (held(Key::LeftArrow, Key::A) ? 1.0f : 0.0f));
    }
    if (pressed(Key::UpArrow, Key::W) || pressed(Key::DownArrow, Key::S) || released(Key::UpArrow, Key::W) ||
        released(Key::DownArrow, Key::S)) {
        SetRaceInput((held(Key::UpArrow, Key::W) ? 1.0f : 0.0f) - (held(Key::DownArrow, Key::S) ? 1.0f : 0.0f));
    }
    if (in.getKeyDown(Key::Space)) {
        brakedown();
    } else if (in.getKeyUp(Key::Space)) {
        brakeup();
    }
}

void VehicleStandardInput::SetRaceInput(float value) { MyRaceInput = value; }

void VehicleStandardInput::brakedown()
{
    isbrakecamera = true;
    MyRaceInput = -1.0f;
}

void VehicleStandardInput::brakeup()
{
    isbrakecamera = false;
    MyRaceInput = 0.0f;
}

void VehicleStandardInput::SetSteerInput(float value)
{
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
