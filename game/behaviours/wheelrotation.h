#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Rolls four wheel objects about their own x axes at 1000 degrees per second.
class wheelrotation : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<wheelrotation>& t);

    static constexpr float kDegreesPerSecond = 1000.0f;

    eng::Ref<eng::Object> wheelFR;
    eng::Ref<eng::Object> wheelFL;
    eng::Ref<eng::Object> wheelRR;
    eng::Ref<eng::Object> wheelRL;

    void update() override;
};

} // namespace game
