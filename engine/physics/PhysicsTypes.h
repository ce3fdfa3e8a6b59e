#pragma once

namespace eng {

class Engine;

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and
// CharacterController. Calling it again does nothing.
void registerPhysicsTypes();
// Adds the Physics system to an engine, once; do it before loading a scene.
void installPhysics(Engine& engine);

} // namespace eng
