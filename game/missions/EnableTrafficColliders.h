#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace eng {
class BoxCollider;
}

namespace game {

// Arms the traffic vehicles: their box colliders switch on one second into the level.
class EnableTrafficColliders : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<EnableTrafficColliders>& t);

    static constexpr float kDelay = 1.0f;

    std::vector<eng::Ref<eng::BoxCollider>> trafficCars;

    void start() override;

private:
    void EnableBoxCollidersOfTrafficCars();
};

} // namespace game
