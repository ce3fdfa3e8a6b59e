#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Slows its object's animation to 0.15 of its speed on the first frame.
class testanimator : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<testanimator>& t);

    static constexpr float kPlaybackSpeed = 0.15f;

    void start() override;
};

} // namespace game
