#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// On a vehicle: driving into a volume tagged "stunt" hides the reset button and, from 0.4 s on,
// stops the follow camera turning with the velocity; at 1.9 s both return and time runs at 1.
class RigidbodyPause : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<RigidbodyPause>& t);

    static constexpr float kCameraDelay = 0.4f;
    static constexpr float kStuntLength = 1.5f;

    void onTriggerEnter(eng::Collider& other) override;

    void comMoveStunt();
    void timescalehalf();
    void stuntbreak();
};

} // namespace game
