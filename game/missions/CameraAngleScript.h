#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// A camera height zone: the vehicle entering it lowers the smooth-follow camera to -5.
class CameraAngleScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<CameraAngleScript>&) {}

    static constexpr float kHeight = -5.0f;

    void onTriggerEnter(eng::Collider& other) override;
};

} // namespace game
