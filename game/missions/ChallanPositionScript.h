#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The traffic officer's trigger: the walking player reaching it is stopped and shown the fine
// dialog (once while it is open); the fine's OK closes it and shows the passenger.
class ChallanPositionScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ChallanPositionScript>& t);

    eng::Ref<eng::Object> challandialouge;
    eng::Ref<eng::Object> passengercharacter;
    eng::Ref<eng::Object> parkingpath;

    void onTriggerEnter(eng::Collider& other) override;

    void DialougeBoxFalse();
};

} // namespace game
