#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Text;
}

namespace game {

// The speedometer: the driven vehicle's speed ("BusSpeed" × 3, either direction) as a number and
// a needle turning -0.8 degrees per unit.
class SpeedMeter : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<SpeedMeter>& t);

    eng::Ref<eng::Text> busSpeedText;
    eng::Ref<eng::Object> needle;

    void update() override;

private:
    float BusSpeed = 0.0f;
    float maxSpeed = 100.0f;
    float maxAngle = -160.0f;
    float finalAngle = 0.0f;
};

} // namespace game
