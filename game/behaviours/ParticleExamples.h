#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace game {

// Describes one effect for a showcase: its name and description, whether it is a weapon effect, the
// effect's object and the pose to show it at. Nothing reads it at run time.
class ParticleExamples : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ParticleExamples>& t);

    std::string title;
    std::string description;
    bool isWeaponEffect = false;
    eng::Ref<eng::Object> particlePrefab;
    eng::Vec3 particlePosition{0.0f};
    eng::Vec3 particleRotation{0.0f};
};

} // namespace game
