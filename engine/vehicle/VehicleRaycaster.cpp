/*
 * Answers a vehicle's wheel rays with the nearest ground hit. Inside a physics step, castRay has
 * cover bring the candidate list up to the ray and tests only that list; outside one it tests the
 * whole world. The gathered box, the rays' span and the last ground hit outlive each call, so
 * later rays can reuse what earlier ones found.
 */
#include "engine/vehicle/VehicleRaycaster.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayCast.h"

#include <btBulletDynamicsCommon.h>

namespace eng {

namespace {

// Hits whose normal is further than 75° from the ray's reverse are walls, not ground.
constexpr float kMinGroundCosine = 0.2588f;

// Room around last step's rays for the car's turn and lean over one step, in metres.
constexpr float kSpanMargin = 0.1f;

// Filters in two stages: needsCollision drops whole bodies, addSingleResult drops single hits by
// slope.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const PhysicsWorld& world, uint32_t family, uint32_t layers)
        : ClosestRayResultCallback(from, to)
        , world(world)
        , family(family)
        , layers(layers)
        , back((from - to).normalized())
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // upcast gives null for anything but a rigid body; castRay relies on this when it returns
        // the hit body.
        if (!o->hasContactResponse() || !btRigidBody::upcast(o)
            || (proxy->m_collisionFilterGroup & collision::kCharacter) != 0) {
            return false;
        }
        const PhysicsWorld::ObjectFilter filter = world.filterOf(o);
        // Family 0 means none, so it excludes no bodies.
        if (filter.trigger || (family != 0 && filter.family == family)) {
            return false;
        }
        return (layerBit(filter.layer) & layers) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        btVector3 normal = normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal 80° off the ray's reverse gives 0.17 and is dropped; 60° gives 0.5 and is kept.
        // The absolute value treats back-facing normals alike, and a zero normal skips the test
        // because it can't be normalized.
        if (normal.length2() > 0.0f && std::abs(normal.normalized().dot(back)) < kMinGroundCosine) {
            // Returning the unchanged fraction doesn't shorten the ray, so ground beyond the wall
            // can still be hit.
            return m_closestHitFraction;
        }
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const PhysicsWorld& world;
    uint32_t family;
    uint32_t layers;
    btVector3 back;  // the ray's reverse, unit length
};

} // namespace

VehicleRaycaster::VehicleRaycaster(PhysicsWorld& world, uint32_t family, uint32_t layerMask)
    : world_(world)
    , family_(family)
    , layerMask_(layerMask)
    , lo_(0, 0, 0)
    , hi_(0, 0, 0)
    , firstFrom_(0, 0, 0)
    , spanLo_(0, 0, 0)
    , spanHi_(0, 0, 0)
{
}

// A ray inside the step's box needs no work, one outside it widens the box and gathers again, and
// a new step starts a new box.
void VehicleRaycaster::cover(uint64_t step, const btVector3& from, const btVector3& to)
{
    btVector3 lo = from;
    btVector3 hi = from;
    lo.setMin(to);
    hi.setMax(to);
    if (step == step_) {
        // Recorded even when the box already holds the ray, since the next step predicts its box
        // from this span.
        spanLo_.setMin(lo - firstFrom_);
        spanHi_.setMax(hi - firstFrom_);
        if (lo_.x() <= lo.x() && lo_.y() <= lo.y() && lo_.z() <= lo.z() && hi.x() <= hi_.x() && hi.y() <= hi_.y()
            && hi.z() <= hi_.z()) {
            return;
        }
        lo.setMin(lo_);
        hi.setMax(hi_);
    } else {
        // Taken before the widening below, or the margin would add to the span step after step.
        const btVector3 rayLo = lo - from;
        const btVector3 rayHi = hi - from;
        if (step_ != 0) {
            // The last step's rays, carried along with the first ray, most likely hold this step's.
            const btVector3 margin(kSpanMargin, kSpanMargin, kSpanMargin);
            // With a first ray at x = 10 and another at 12, the span reaches 2; if the next first
            // ray starts at 10.5, the box reaches 12.6.
            lo.setMin(from + spanLo_ - margin);
            hi.setMax(from + spanHi_ + margin);
        }
        step_ = step;
        firstFrom_ = from;
        spanLo_ = rayLo;
        spanHi_ = rayHi;
    }
    lo_ = lo;
    hi_ = hi;
    const WheelRay filter(from, to, world_, family_, layerMask_);
    gatherRayCandidates(world_.bullet(), lo_, hi_, filter, candidates_);
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result)
{
    WheelRay ray(from, to, world_, family_, layerMask_);
    const uint64_t step = world_.runningStep();
    if (step != 0) {
        cover(step, from, to);
        exactRayTest(candidates_, from, to, ray, ground_);
    } else {
        exactRayTest(world_.bullet(), from, to, ray);
    }
    if (!ray.hasHit()) {
        return nullptr;
    }
    ground_ = ray.m_collisionObject;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    btVector3 normal = ray.m_hitNormalWorld.normalized();
    // The reported normal must face against the ray, whichever side of the surface was hit.
    if (normal.dot(to - from) > 0.0f) {
        normal = -normal;
    }
    result.m_hitNormalInWorld = normal;
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
}

} // namespace eng
