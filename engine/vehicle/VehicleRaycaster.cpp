#include "engine/vehicle/VehicleRaycaster.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayCast.h"

#include <btBulletDynamicsCommon.h>

namespace eng {

namespace {

// Hits whose normal is further than 75° from the ray's reverse are walls, not ground.
constexpr float kMinGroundCosine = 0.2588f;

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const PhysicsWorld& world, uint32_t family, uint32_t layers)
        : ClosestRayResultCallback(from, to)
        , world(world)
        , family(family)
        , layers(layers)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o->hasContactResponse() || world.isTriggerObject(o) || !btRigidBody::upcast(o)
            || (proxy->m_collisionFilterGroup & collision::kCharacter) != 0) {
            return false;
        }
        if (family != 0 && world.familyOf(o) == family) {
            return false;
        }
        return (layerBit(world.layerOf(o)) & layers) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        btVector3 normal = normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const btVector3 back = (m_rayFromWorld - m_rayToWorld).normalized();
        if (normal.length2() > 0.0f && std::abs(normal.normalized().dot(back)) < kMinGroundCosine) {
            return m_closestHitFraction;
        }
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const PhysicsWorld& world;
    uint32_t family;
    uint32_t layers;
};

} // namespace

VehicleRaycaster::VehicleRaycaster(PhysicsWorld& world, uint32_t family, uint32_t layerMask)
    : world_(world)
    , family_(family)
    , layerMask_(layerMask)
{
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result)
{
    WheelRay ray(from, to, world_, family_, layerMask_);
    exactRayTest(world_.bullet(), from, to, ray);
    if (!ray.hasHit()) {
        return nullptr;
    }
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    btVector3 normal = ray.m_hitNormalWorld.normalized();
    if (normal.dot(to - from) > 0.0f) {
        normal = -normal;
    }
    result.m_hitNormalInWorld = normal;
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
}

} // namespace eng
