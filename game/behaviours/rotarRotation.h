#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Spins a rotor about the line through its own position along its forward axis, at 1280 degrees per
// second whatever the scene sets.
class rotarRotation : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<rotarRotation>& t);

    static constexpr float kDegreesPerSecond = 1280.0f;

    float speed = 0.0f;

    void start() override { speed = kDegreesPerSecond; }
    void update() override;
};

} // namespace game
