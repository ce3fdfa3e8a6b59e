#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {

class Input;

// The repair of the vehicle on its object: while the repair key is enabled, pressing R puts the
// vehicle back on its wheels.
class VehicleDamage : public Component {
public:
    static void reflect(TypeBuilder<VehicleDamage>& t);

    bool enableRepairKey = true;

    void update() override;

private:
    const Input* input_ = nullptr;  // the engine's, once found: systems are never taken out
};

} // namespace eng
