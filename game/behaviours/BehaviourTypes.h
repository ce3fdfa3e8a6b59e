#pragma once

namespace game {

// Registers the scene behaviours: the motion components and the small utilities. Safe to call twice.
void registerBehaviourTypes();

} // namespace game
