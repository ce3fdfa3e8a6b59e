#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The finish line: the vehicle that reaches it is steered off and braked, "Level Complete . . ."
// shows, and 3.5 seconds later the level is complete.
class StuntFinalPosition : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<StuntFinalPosition>& t);

    static constexpr float kCompleteDelay = 3.5f;

    // The finish has been reached; the vehicle input then forces full left steer and the handbrake.
    static bool isOver;

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

    void GameComplete();
};

} // namespace game
