#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// Holds the game's class-wide constants; scenes need no instance of it.
class GameConstants : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<GameConstants>& t);

    // The environment picked on the environment selection screen.
    static int enviormentNo;
    // Neither written nor read after its start value.
    static bool animalPicked;
};

} // namespace game
