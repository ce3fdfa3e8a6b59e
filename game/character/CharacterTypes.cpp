/*
 * Adds the on-foot components to the shared type registry under their scene names.
 */
#include "game/character/CharacterTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/character/CharacterControllerScript.h"
#include "game/character/Controller.h"
#include "game/character/MouseOrbitScript.h"
#include "game/character/ThirdPersonCamera.h"

namespace game {

void registerCharacterTypes()
{
    eng::TypeRegistry& registry = eng::TypeRegistry::get();
    // The first name stands for the whole set: the four are added together below, so finding it
    // means an earlier call has done the work.
    if (registry.find("CharacterControllerScript")) {
        return;
    }
    registry.add<CharacterControllerScript>("CharacterControllerScript");
    registry.add<MouseOrbitScript>("MouseOrbitScript");
    registry.add<Controller>("Controller");
    registry.add<ThirdPersonCamera>("ThirdPersonCamera");
}

} // namespace game
