#pragma once
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The enter offer at a vehicle's door: a walking figure in its trigger volume gets the enter
// button, whose press hands control back to the vehicle of "SelectedBus" and takes the figure
// that came to the door off the street (`player` when none has come).
class PlayerSitInCar : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<PlayerSitInCar>& t);

    eng::Ref<eng::Object> carCom1;
    eng::Ref<eng::Object> carCom2;
    eng::Ref<eng::Object> carCom3;
    eng::Ref<eng::Object> carCom4;
    eng::Ref<eng::Object> player;
    eng::Ref<eng::Object> enterCarButton;
    eng::Ref<eng::Object> joystick;
    eng::Ref<eng::Object> exitButton;

    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;

    void EnterButtonClicked();

private:
    // Remembers the walking figure the collider belongs to, if any.
    void noteWalker(eng::Collider& other);

    eng::Ref<eng::Object> walker_;
};

} // namespace game
