#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Logs "Colliding" whenever a solid body hits it.
class CollisionDetection : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<CollisionDetection>& t);

    void onCollisionEnter(const eng::Collision& collision) override;
};

} // namespace game
