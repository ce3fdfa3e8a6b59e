/*
 * Runs a vehicle's nitro from a switch that is static and so common to all vehicles. The button
 * methods set the switch and the afterburners; the frame update drains or refills the bar by it,
 * and the physics step turns it into thrust and a wider camera view. An empty bar ends nitro
 * through the same method as letting go of the button. Touching a transform pickup stores its
 * place as the last checkpoint and leaves the swap to VehicleManager.
 */
#include "game/vehicles/VehicleNitro.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/visual/Camera.h"
#include "engine/visual/ParticleSystem.h"
#include "game/vehicles/GameplayScript.h"
#include "game/vehicles/VehicleManager.h"

#include <glm/geometric.hpp>

const std::vector<std::pair<game::VehicleNitro::Mode, const char*>>& eng::EnumNames<game::VehicleNitro::Mode>::list()
{
    static const std::vector<std::pair<game::VehicleNitro::Mode, const char*>> names = {
        {game::VehicleNitro::Mode::Acceleration, "Acceleration"},
        {game::VehicleNitro::Mode::Impulse, "Impulse"},
    };
    return names;
}

namespace game {

bool VehicleNitro::NitroClicked = false;

void VehicleNitro::reflect(eng::TypeBuilder<VehicleNitro>& t)
{
    t.statik("NitroClicked", &VehicleNitro::NitroClicked)
        .field("mode", &VehicleNitro::mode)
        .field("value", &VehicleNitro::value)
        .field("maxVelocity", &VehicleNitro::maxVelocity)
        .field("startLook", &VehicleNitro::startLook)
        .field("EndLook", &VehicleNitro::EndLook)
        .field("nitrobar", &VehicleNitro::nitrobar)
        .field("Car1AfterBurner1", &VehicleNitro::Car1AfterBurner1)
        .field("Car1AfterBurner2", &VehicleNitro::Car1AfterBurner2)
        .state("m_rigidbody", &VehicleNitro::m_rigidbody)
        .state("isNitro", &VehicleNitro::isNitro)
        .op("NitroButtonClickedDown1", &VehicleNitro::NitroButtonClickedDown1)
        .op("NitroButtonClickedUp1", &VehicleNitro::NitroButtonClickedUp1);
}

void VehicleNitro::onEnable()
{
    m_rigidbody.setFieldName("m_rigidbody (the vehicle's rigid body)");
    m_rigidbody.set(getComponent<eng::Rigidbody>());
}

void VehicleNitro::start()
{
    // The switch is static, so a value left on by an earlier level would otherwise carry over into
    // this one.
    NitroClicked = false;
    Car1AfterBurner1->setActive(false);
    Car1AfterBurner2->setActive(false);
}

void VehicleNitro::update()
{
    // An empty bar lets go of the button first, so the rate below is already the refill one in
    // this frame. At 0.2 per second a bar at 1 lasts 5 seconds; getting back there at 0.1 takes
    // 10.
    if (nitrobar->fillAmount == 0.0f) {
        NitroButtonClickedUp1();
    }
    const float rate = NitroClicked ? -kDrainPerSecond : kRefillPerSecond;
    nitrobar->setFillAmount(nitrobar->fillAmount + engine().deltaTime() * rate);
}

void VehicleNitro::fixedUpdate()
{
    const float dt = engine().deltaTime();
    eng::Camera* camera = eng::Camera::main();
    if (mode == Mode::Acceleration) {
        // At maxVelocity the push stops but isNitro keeps its value, so a view widened by nitro
        // stays wide until the switch goes off.
        if (NitroClicked && glm::length(m_rigidbody->velocity()) < maxVelocity) {
            isNitro = true;
            m_rigidbody->addRelativeForce(eng::Vec3(0.0f, 0.0f, value), eng::ForceMode::Acceleration);
            if (camera && camera->fieldOfView < EndLook) {
                camera->fieldOfView += kWidenPerSecond * dt;
                // Ends exactly on EndLook: with EndLook 80 and a step of 0.02 s the view grows by
                // 0.8, and 79.5 becomes 80, not 80.3.
                if (camera->fieldOfView > EndLook) {
                    camera->fieldOfView = EndLook;
                }
            }
        }
        if (!NitroClicked) {
            isNitro = false;
        }
    }
    if (camera && camera->fieldOfView > startLook && !isNitro) {
        camera->fieldOfView -= kNarrowPerSecond * dt;
        if (camera->fieldOfView < startLook) {
            camera->fieldOfView = startLook;
        }
    }
}

void VehicleNitro::onTriggerEnter(eng::Collider& other)
{
    eng::Object& pickup = other.object();
    // A pickup is used once: a second collider of the same car reaching it in the same step finds it gone.
    if (!pickup.compareTag("TransformVehicle") || !pickup.activeInHierarchy()) {
        return;
    }
    engine().log().info("Transforming");
    GameplayScript& hud = *GameplayScript::Instance();
    hud.flashBomb->play();
    // The pose of the pickup, not that of the car, becomes the checkpoint.
    hud.lastCheckPointPosition = pickup.position();
    hud.lastCheckPointRotaion = pickup.rotation();
    pickup.setActive(false);
    VehicleManager::Instance()->EnableRandomVehicle();
}

void VehicleNitro::NitroButtonClickedDown1()
{
    NitroClicked = true;
    Car1AfterBurner1->setActive(true);
    Car1AfterBurner2->setActive(true);
}

void VehicleNitro::NitroButtonClickedUp1()
{
    NitroClicked = false;
    Car1AfterBurner1->setActive(false);
    Car1AfterBurner2->setActive(false);
}

} // namespace game
