#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdint>
#include <vector>

namespace eng {
class Rigidbody;
}

namespace game {

// A traffic vehicle of the town: drives round its waypoints at a steady speed, facing where it
// goes, from the last back to the first.
class TrafficCar : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<TrafficCar>& t);

    std::vector<eng::Ref<eng::Object>> waypoints;
    float speed = 6.0f;  // metres per second

    void fixedUpdate() override;

private:
    int next_ = 0;
    // The Rigidbody on the same object as of this structure version.
    uint64_t seenVersion_ = 0;
    eng::Rigidbody* body_ = nullptr;
};

} // namespace game
