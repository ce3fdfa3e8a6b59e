#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Shows the lives label: activates the scene object named "Lifes" on its first frame.
class test : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<test>& t);

    void start() override;
};

} // namespace game
