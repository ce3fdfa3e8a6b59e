#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class Image;
class Rigidbody;
} // namespace eng

namespace game {

// The hotel's entrance bay: the vehicle held in it for one second fills the indicator; then the
// vehicle is parked, the exit button shows and an objective sends the player on foot to the valet.
// Anything leaving the bay empties the indicator again.
class HotelParkingScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<HotelParkingScript>& t);

    eng::Ref<eng::Image> parkingimage;
    eng::Ref<eng::Rigidbody> car1;
    eng::Ref<eng::Rigidbody> car2;
    eng::Ref<eng::Rigidbody> car3;
    eng::Ref<eng::Rigidbody> car4;
    eng::Ref<eng::Object> parkingimageobject;
    eng::Ref<eng::Object> exitcarbutton;
    eng::Ref<eng::Object> hotelparkingpath;
    eng::Ref<eng::Object> hotelparkingobjectivedialouge;
    eng::Ref<eng::Object> parkingboypath;

    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    void update() override;

    void PlayerParkingPostionTransform();
    void OKhotelparkingobjectivedialougeclicked();

private:
    bool isparkingtrue = false;
};

} // namespace game
