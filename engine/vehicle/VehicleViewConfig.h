#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

// How the vehicle camera views the vehicle on this object; the roster hands it to the camera.
class VehicleViewConfig : public Component {
public:
    static void reflect(TypeBuilder<VehicleViewConfig>& t);

    Ref<Object> lookAtPoint;      // what the camera follows; the vehicle's object when unset
    Ref<Object> driverViewPoint;  // the fixed view
    Ref<Object> frontViewPoint;
    float viewDistance = 6.0f;
    float viewHeight = 2.5f;
    float viewDamping = 3.0f;
    float viewMinDistance = 3.0f;
    float viewMinHeight = 5.0f;   // lowest orbit angle, degrees above the horizon
};

} // namespace eng
