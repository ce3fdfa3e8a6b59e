/*
 * Adds the run-level components to the engine's shared type registry under fixed names.
 */
#include "game/runlevels/RunLevelTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/runlevels/GameManager.h"
#include "game/runlevels/PlayerController.h"
#include "game/runlevels/test.h"

namespace game {

void registerRunLevelTypes()
{
    eng::TypeRegistry& registry = eng::TypeRegistry::get();
    // GameManager stands for all three: finding it means an earlier call registered them.
    if (registry.find("GameManager")) {
        return;
    }
    registry.add<GameManager>("GameManager");
    registry.add<test>("test");
    registry.add<PlayerController>("PlayerController");
}

} // namespace game
