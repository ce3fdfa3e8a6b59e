#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The arrow hovering over the player's vehicle: the child of "Cars" picked by "SelectedBus",
// followed at the arrow's own height, turned with the vehicle's heading and lying on its side.
class CarPointerScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<CarPointerScript>& t);

    static constexpr float kRoll = 90.0f;

    void start() override;
    void update() override;

private:
    eng::Ref<eng::Object> CarsParent;
    eng::Ref<eng::Object> SelectedCar;
};

} // namespace game
