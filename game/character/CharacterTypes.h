#pragma once

namespace game {

// Registers the on-foot character's components: CharacterControllerScript, MouseOrbitScript, the
// keyboard Controller and the ThirdPersonCamera.
// Safe to call twice.
void registerCharacterTypes();

} // namespace game
