#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Moves its object forward at 5 units per second while a hold-to-move button is pressed: the button's
// pointer down calls forwarddownclick, its pointer up forwardupclick.
class movecube : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<movecube>& t);

    static constexpr float kUnitsPerSecond = 5.0f;

    void update() override;

    void forwarddownclick() { isforward = true; }
    void forwardupclick() { isforward = false; }

private:
    bool isforward = false;
};

} // namespace game
