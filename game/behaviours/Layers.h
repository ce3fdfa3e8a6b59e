#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// A marker that scenes may carry; it has no behaviour.
class Layers : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Layers>&) {}
};

} // namespace game
