#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Sets a football moving: an object tagged "football" entering its trigger stops being kinematic.
class items : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<items>& t);

    void onTriggerEnter(eng::Collider& other) override;
};

} // namespace game
