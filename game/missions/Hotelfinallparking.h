#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Image;
}

namespace game {

// The final bay of the valet mission: the vehicle held in it for one second fills the indicator;
// the vehicle is then parked, its view object turns slowly, and six seconds later the level is
// complete (once).
class Hotelfinallparking : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<Hotelfinallparking>& t);

    static constexpr float kCompleteDelay = 6.0f;
    static constexpr float kTurnPerFrame = 0.5f;

    eng::Ref<eng::Image> parkingimage;
    eng::Ref<eng::Object> car1;
    eng::Ref<eng::Object> car2;
    eng::Ref<eng::Object> car3;
    eng::Ref<eng::Object> car4;
    eng::Ref<eng::Object> car1com;
    eng::Ref<eng::Object> car2com;
    eng::Ref<eng::Object> car3com;
    eng::Ref<eng::Object> car4com;

    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void update() override;

    void ShowgameComplete();

private:
    bool Isfinalparking = false;
    bool completionScheduled_ = false;
};

} // namespace game
