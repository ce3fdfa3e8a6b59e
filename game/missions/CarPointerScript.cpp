/*
 * Resolves the chosen vehicle once at start, then copies its x, z and heading to this object every
 * frame, so the arrow does not follow a later change of "SelectedBus".
 */
#include "game/missions/CarPointerScript.h"

#include "engine/core/Engine.h"
#include "game/runlevels/SavedKeys.h"

namespace game {

void CarPointerScript::reflect(eng::TypeBuilder<CarPointerScript>& t)
{
    t.state("CarsParent", &CarPointerScript::CarsParent).state("SelectedCar", &CarPointerScript::SelectedCar);
}

void CarPointerScript::start()
{
    CarsParent.setFieldName("\"Cars\" (the vehicles' parent)");
    CarsParent.set(engine().find("Cars"));
    const int bus = keys::SelectedBus.read(engine().store(), 1);
    SelectedCar.setFieldName("SelectedCar (the child of \"Cars\" that \"SelectedBus\" picks)");
    // "SelectedBus" counts from 1 and the children from 0, so bus 3 takes child 2; a number below
    // 1 sets no vehicle.
    SelectedCar.set(bus >= 1 ? CarsParent->child(static_cast<size_t>(bus - 1)) : nullptr);
}

void CarPointerScript::update()
{
    const eng::Vec3 car = SelectedCar->position();
    object().setPosition(eng::Vec3(car.x, object().position().y, car.z));
    object().setEulerAngles(eng::Vec3(object().eulerAngles().x, SelectedCar->eulerAngles().y, kRoll));
}

} // namespace game
