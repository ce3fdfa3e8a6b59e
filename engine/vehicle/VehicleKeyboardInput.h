#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

class VehicleCameraController;
class VehicleController;

// Desktop driving for test scenes: the "Horizontal" axis steers, "Vertical" drives (backwards
// below 0), Space is the handbrake and F changes the camera's view. Every physics step it writes
// the inputs of the controller on its object.
class VehicleKeyboardInput : public Component {
public:
    static void reflect(TypeBuilder<VehicleKeyboardInput>& t);

    Ref<VehicleCameraController> camera;  // optional

    void fixedUpdate() override;
    void update() override;
};

} // namespace eng
