#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Spins its object about its own forward axis at 1000 degrees per second.
class buttonRotate : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<buttonRotate>& t);

    static constexpr float kDegreesPerSecond = 1000.0f;

    void update() override;
};

} // namespace game
