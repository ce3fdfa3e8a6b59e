#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Turns its object about its own up axis at 30 degrees per second (a display model on its pedestal).
class BusRotation : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<BusRotation>& t);

    static constexpr float kDegreesPerSecond = 30.0f;

    void update() override;
};

} // namespace game
