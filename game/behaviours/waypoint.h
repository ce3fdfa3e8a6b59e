#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace game {

// Walks its object from waypoint to waypoint: every frame it moves straight towards the current one
// at `speed` units per second, facing where it goes, and on arrival picks another at random.
class waypoint : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<waypoint>& t);

    std::vector<eng::Ref<eng::Object>> waypoints;
    int speed = 10;

    void update() override;

private:
    // A random waypoint index other than the current one, when there is another.
    int pickNext();

    int current = 0;
};

} // namespace game
