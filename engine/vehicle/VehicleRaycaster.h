#pragma once
#include "engine/physics/CollisionGroups.h"

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include <cstdint>

namespace eng {

class PhysicsWorld;

// The wheel rays of one vehicle: they skip the vehicle's own colliders (its family), triggers,
// characters, layers outside the mask and surfaces steeper than a wall, and stand only on rigid
// bodies.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(PhysicsWorld& world, uint32_t family, uint32_t layerMask = kDefaultQueryMask);

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    PhysicsWorld& world_;
    uint32_t family_;
    uint32_t layerMask_;
};

} // namespace eng
