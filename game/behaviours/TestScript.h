#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// A button binding that shows the object `path`.
class TestScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<TestScript>& t);

    eng::Ref<eng::Object> path;

    void buttonClicked() { path->setActive(true); }
};

} // namespace game
