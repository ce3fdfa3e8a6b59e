/*
 * Registers the physics component types and adds the Physics system to an engine. Both jobs look
 * before they add, so a repeated call changes nothing; Rigidbody, the first type added, stands for
 * the whole set. Collider types are also handed to Collider, which is told of the Rigidbody type
 * first.
 */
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
    ComponentType& rigidbody = r.add<Rigidbody>("Rigidbody");
    Collider::setRigidbodyType(rigidbody);
    // A centre of mass written by a scene or a scenario replaces the automatic one.
    for (FieldInfo& f : rigidbody.fields) {
        if (f.name == "centerOfMass") {
            // The old functions are captured by value because f.set and f.load are replaced just
            // below; a wrapper that reached them through f would call itself. Each wrapper marks
            // the centre as custom, then passes the value on.
            auto set = f.set;
            auto load = f.load;
            f.set = [set](Component& c, const Value& v) {
                static_cast<Rigidbody&>(c).customCenterOfMass_ = true;
                return set(c, v);
            };
            f.load = [load](Component& c, const nlohmann::json& j, LoadContext& ctx) {
                static_cast<Rigidbody&>(c).customCenterOfMass_ = true;
                load(c, j, ctx);
            };
        }
    }
    Collider::addColliderType(r.add<BoxCollider>("BoxCollider"));
    Collider::addColliderType(r.add<SphereCollider>("SphereCollider"));
    Collider::addColliderType(r.add<CapsuleCollider>("CapsuleCollider"));
    Collider::addColliderType(r.add<MeshCollider>("MeshCollider"));
    Collider::addColliderType(r.add<CharacterController>("CharacterController"));
    r.add<WalkingCharacter>("WalkingCharacter");
}

void installPhysics(Engine& engine)
{
    if (!engine.findSystem<Physics>()) {
        engine.addSystem(std::make_unique<Physics>());
    }
}

} // namespace eng
