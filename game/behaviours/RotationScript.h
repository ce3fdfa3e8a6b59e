#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Turns its object about the world axes by speed times RotateFactor degrees per second.
class RotationScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<RotationScript>& t);

    float speed = 50.0f;
    eng::Vec3 RotateFactor{0.0f};

    void update() override;
};

} // namespace game
