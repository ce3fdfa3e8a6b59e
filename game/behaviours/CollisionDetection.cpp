/*
 * Writes one log line when the engine reports a collision; the collision's details go unused.
 */
#include "game/behaviours/CollisionDetection.h"

#include "engine/core/Engine.h"

namespace game {

void CollisionDetection::reflect(eng::TypeBuilder<CollisionDetection>&) {}

void CollisionDetection::onCollisionEnter(const eng::Collision&) { engine().log().info("Colliding"); }

} // namespace game
