/*
 * Held controls are copied to the controller in the physics step, while the F press is picked up
 * in the per-frame update.
 */
#include "engine/vehicle/VehicleKeyboardInput.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/vehicle/VehicleController.h"

namespace eng {

void VehicleKeyboardInput::reflect(TypeBuilder<VehicleKeyboardInput>& t) { t.field("camera", &VehicleKeyboardInput::camera); }

void VehicleKeyboardInput::fixedUpdate()
{
    const Input* input = engine().findSystem<Input>();
    VehicleController* vehicle = object().getComponent<VehicleController>();
    if (!input || !vehicle) {
        return;
    }
    vehicle->steerInput = input->getAxis("Horizontal");
    vehicle->throttleInput = input->getAxis("Vertical");
    // brakeInput isn't written here, so a value set elsewhere stays in force.
    vehicle->handbrakeInput = input->getKey(Key::Space) ? 1.0f : 0.0f;
}

void VehicleKeyboardInput::update()
{
    const Input* input = engine().findSystem<Input>();
    // A frame can hold several physics steps or none, so a single press is read per frame.
    if (input && input->getKeyDown(Key::F) && camera) {
        camera->CameraButtonClicked();
    }
}

} // namespace eng
