/*
 * Adds the mission components to the shared type registry, each under a string equal to its class
 * name. The first type added doubles as the mark that the set is in, so calling the function again
 * changes nothing.
 */
#include "game/missions/MissionTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/missions/BreakBarriersScript.h"
#include "game/missions/CameraAngleScript.h"
#include "game/missions/CarPointerScript.h"
#include "game/missions/ChallanPositionScript.h"
#include "game/missions/EnableTrafficColliders.h"
#include "game/missions/ExitCarScript.h"
#include "game/missions/Hotelfinallparking.h"
#include "game/missions/HotelParkingScript.h"
#include "game/missions/LensFlayerHandlerScript.h"
#include "game/missions/LimbSwing.h"
#include "game/missions/OffRoundAngle.h"
#include "game/missions/ParkingboyScript.h"
#include "game/missions/PlayerSitInCar.h"
#include "game/missions/TrafficCar.h"

namespace game {

void registerMissionTypes()
{
    eng::TypeRegistry& registry = eng::TypeRegistry::get();
    // PlayerSitInCar stands for the whole list: a second call finds it and returns before adding
    // anything. If it were dropped from the list, this check would no longer notice a repeated
    // call, so another listed type would have to take its place here.
    if (registry.find("PlayerSitInCar")) {
        return;
    }
    registry.add<PlayerSitInCar>("PlayerSitInCar");
    registry.add<ExitCarScript>("ExitCarScript");
    registry.add<HotelParkingScript>("HotelParkingScript");
    registry.add<ParkingboyScript>("ParkingboyScript");
    registry.add<Hotelfinallparking>("Hotelfinallparking");
    registry.add<ChallanPositionScript>("ChallanPositionScript");
    registry.add<CarPointerScript>("CarPointerScript");
    registry.add<CameraAngleScript>("CameraAngleScript");
    registry.add<OffRoundAngle>("OffRoundAngle");
    registry.add<EnableTrafficColliders>("EnableTrafficColliders");
    registry.add<LensFlayerHandlerScript>("LensFlayerHandlerScript");
    registry.add<BreakBarriersScript>("BreakBarriersScript");
    registry.add<TrafficCar>("TrafficCar");
    registry.add<LimbSwing>("LimbSwing");
}

} // namespace game
