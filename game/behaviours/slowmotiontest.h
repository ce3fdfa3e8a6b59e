#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Holds the game at half speed: whenever the time scale is exactly 1 it becomes 0.5.
class slowmotiontest : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<slowmotiontest>& t);

    static constexpr float kSlowScale = 0.5f;

    void start() override;
    void update() override;
};

} // namespace game
