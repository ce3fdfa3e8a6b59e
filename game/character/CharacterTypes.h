#pragma once

namespace game {

// Registers the on-foot character's components: CharacterControllerScript and MouseOrbitScript.
// Safe to call twice.
void registerCharacterTypes();

} // namespace game
