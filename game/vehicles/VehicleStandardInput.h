#pragma once
#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace eng {
class VehicleCameraController;
class VehicleController;
} // namespace eng

namespace game {

// Turns the on-screen driving buttons, the wheel, the tilt and the keyboard into the race and
// steering inputs of the driven vehicle, and pulls the follow camera in while the brake is held.
class VehicleStandardInput : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<VehicleStandardInput>& t);

    // While set, the steering input follows the phone's tilt every frame.
    static bool istilt;

    static constexpr float kBrakeCameraSpeed = 0.6f;

    eng::Ref<eng::VehicleController> target;
    bool continuousForwardAndReverse = true;
    std::string steerAxis = "Horizontal";
    std::string throttleAndBrakeAxis = "Vertical";
    eng::Key resetVehicleKey = eng::Key::Return;
    float MyRaceInput = 0.0f;
    float MySteerInput = 0.0f;
    float myhandbrakeinput = 0.0f;
    bool isbrakecamera = false;
    float cameramaxval = 0.0f;
    float cameraminval = 0.0f;
    bool isdrift = false;
    eng::Ref<eng::Object> drifton;
    eng::Ref<eng::VehicleCameraController> cameradistance;
    bool m_doReset = false;

    void awake() override;
    void onEnable() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;

    void SetRaceInput(float value);
    void brakedown();
    void brakeup();
    void SetSteerInput(float value);
    void SetTilt();
    void DriftButtonClicked();
    void ResetCar();

private:
    // The device axes (arrows or WASD) steer and drive, Space brakes: their changes write the same
    // inputs as the on-screen buttons, so either can be used.
    void keyboard();
    // Switches the back-light flares of the driven vehicle ("body/BackLightFlare" and its first child).
    void backLights(bool on);

    float lastSteerAxis = 0.0f;
    float lastThrottleAxis = 0.0f;
};

} // namespace game
