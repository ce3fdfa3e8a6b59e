#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WalkingCharacter.h"
#include "engine/physics/SphereCollider.h"

namespace eng {

void registerPhysicsTypes()
{
    TypeRegistry& r = TypeRegistry::get();
    if (r.find("Rigidbody")) {
        return;
    }
    r.add<Rigidbody>("Rigidbody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<CharacterController>("CharacterController");
    r.add<WalkingCharacter>("WalkingCharacter");
}

void installPhysics(Engine& engine)
{
    if (!engine.findSystem<Physics>()) {
        engine.addSystem(std::make_unique<Physics>());
    }
}

} // namespace eng
