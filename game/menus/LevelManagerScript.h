#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Looks up the object that holds the level list.
class LevelManagerScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<LevelManagerScript>& t);

    eng::Ref<eng::Object> LevelParent;

    void start() override;
};

} // namespace game
