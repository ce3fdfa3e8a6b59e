#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// A camera height zone: the vehicle entering it sets the smooth-follow camera back to 2.81.
class OffRoundAngle : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<OffRoundAngle>&) {}

    static constexpr float kHeight = 2.81f;

    void onTriggerEnter(eng::Collider& other) override;
};

} // namespace game
