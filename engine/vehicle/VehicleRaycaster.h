#pragma once
#include "engine/physics/CollisionGroups.h"

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class btCollisionObject;

namespace eng {

class PhysicsWorld;

// The wheel rays of one vehicle: they skip the vehicle's own colliders (its family), triggers,
// characters, layers outside the mask and surfaces steeper than a wall, and stand only on rigid
// bodies. Within a physics step the rays share one gathering of the bodies around them.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(PhysicsWorld& world, uint32_t family, uint32_t layerMask = kDefaultQueryMask);

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    // Makes the candidates cover the ray from → to in the running step.
    void cover(uint64_t step, const btVector3& from, const btVector3& to);

    PhysicsWorld& world_;
    uint32_t family_;
    uint32_t layerMask_;
    uint64_t step_ = 0;  // the step the candidates were gathered in
    btVector3 lo_;       // bounds the candidates were gathered over
    btVector3 hi_;
    btVector3 firstFrom_;  // start of the step's first ray
    btVector3 spanLo_;     // the step's rays' joint bounds, from firstFrom_
    btVector3 spanHi_;
    std::vector<btCollisionObject*> candidates_;
    const btCollisionObject* ground_ = nullptr;  // what the last ray hit, tested first by the next
};

} // namespace eng
