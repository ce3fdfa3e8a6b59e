#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Pins the chosen world coordinates of its object to zero every frame.
class LockAxis : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<LockAxis>& t);

    bool LockX = true;
    bool LockY = false;
    bool LockZ = false;

    void update() override;
};

} // namespace game
