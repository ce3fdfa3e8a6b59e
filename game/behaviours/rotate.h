#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Turns its object about its own axes by axis degrees per second, after the frame's other work.
class rotate : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<rotate>& t);

    eng::Vec3 axis{0.0f};

    void lateUpdate() override;
};

} // namespace game
