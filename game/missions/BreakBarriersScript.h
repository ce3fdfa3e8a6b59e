#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// On the vehicle: a barrier (tag "barrier") it hits is knocked loose and tipped over, once.
class BreakBarriersScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<BreakBarriersScript>&) {}

    void onCollisionEnter(const eng::Collision& collision) override;
};

} // namespace game
