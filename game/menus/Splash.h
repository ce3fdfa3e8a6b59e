#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The splash screen: keeps the screen awake and moves on to the main menu after a moment.
class Splash : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Splash>& t);

    static constexpr float kShowSeconds = 3.5f;

    void start() override;
    void LoadSplash();
};

} // namespace game
