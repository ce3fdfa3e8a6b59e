#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class BoxCollider;
}

namespace game {

// The valet at the hotel's entrance: the walking guest reaching its trigger gets the valet's
// dialog; OK plays the key hand-over scene, and three seconds later the player walks as the valet.
class ParkingboyScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ParkingboyScript>& t);

    static constexpr float kKeyChangeTime = 1.2f;
    static constexpr float kHandOverTime = 3.0f;

    eng::Ref<eng::Object> fakeparkingboy;
    eng::Ref<eng::Object> parkingboyoriginal;
    eng::Ref<eng::Object> myplayer;
    eng::Ref<eng::Object> parkingboydialouge;
    eng::Ref<eng::Object> parkingboycamerapivot;
    eng::Ref<eng::Object> parkingboypath;
    eng::Ref<eng::Object> finalparkingpath;
    eng::Ref<eng::Object> parkingboyoriginalcom;
    eng::Ref<eng::Object> arrow;
    eng::Ref<eng::Object> parkingcharacters;
    eng::Ref<eng::Object> parkingcamera;
    eng::Ref<eng::Object> maincamerahandle;
    eng::Ref<eng::Object> businessmankey;
    eng::Ref<eng::Object> valletboykey;

    void onTriggerEnter(eng::Collider& other) override;

    void parkingboyokbuttonclicked();
    void parkingboyscripthandler();

    // The box collider of this object: the valet's trigger volume.
    eng::BoxCollider& trigger() const;

private:
    eng::Routine keychange();
};

} // namespace game
