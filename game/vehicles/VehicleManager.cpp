/*
 * Keeps the list of vehicles and makes sure that one of them is driven while the others stand
 * braked. start() fills the list, disables every entry and selects the saved one; the keys then
 * step through the list by way of SelectVehicle. Enabling and disabling both go through
 * SetupVehicleComponents, which switches input, telemetry, repair key and nitro together. Input
 * and telemetry may sit on each vehicle or once on the manager's own object. EnableRandomVehicle
 * is a separate path that swaps one vehicle for another in place, mid-drive.
 */
#include "game/vehicles/VehicleManager.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyField.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleCameraController.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleDamage.h"
#include "engine/vehicle/VehicleTelemetry.h"
#include "game/runlevels/SavedKeys.h"
#include "game/vehicles/VehicleNitro.h"
#include "game/vehicles/VehicleStandardInput.h"

namespace game {

eng::Handle<VehicleManager> VehicleManager::instance;

namespace {

// The vehicle-input or telemetry rule: the vehicle's own component, or the roster's common one
// pointed at the vehicle.
template <class Own, class Common>
void setupShared(Own* own, const eng::Ref<Common>& common, bool overrideOwn, eng::VehicleController& vehicle, bool enabled)
{
    if (own && common) {
        if (overrideOwn) {
            // The common component stays enabled even for a vehicle being disabled; it merely
            // loses its target. Since that clears the target whichever vehicle it pointed at, the
            // old vehicle has to be disabled before the new one is enabled.
            own->setEnabled(false);
            common->setEnabled(true);
            common->target.set(enabled ? &vehicle : nullptr);
        } else {
            // Without the override, a vehicle's own component wins and the common one is switched
            // off.
            own->setEnabled(enabled);
            common->setEnabled(false);
        }
    } else if (own) {
        own->setEnabled(enabled);
    } else if (common) {
        common->setEnabled(true);
        common->target.set(enabled ? &vehicle : nullptr);
    }
}

} // namespace

void VehicleManager::reflect(eng::TypeBuilder<VehicleManager>& t)
{
    t.statik("instance", &VehicleManager::instance)
        .field("vehicles", &VehicleManager::vehicles)
        .field("defaultVehicle", &VehicleManager::defaultVehicle)
        .field("previousVehicleKey", &VehicleManager::previousVehicleKey)
        .field("nextVehicleKey", &VehicleManager::nextVehicleKey)
        .field("alternateNextVehicleKey", &VehicleManager::alternateNextVehicleKey)
        .field("cameraController", &VehicleManager::cameraController)
        .field("overrideVehicleComponents", &VehicleManager::overrideVehicleComponents)
        .state("m_currentVehicleIdx", &VehicleManager::m_currentVehicleIdx)
        .state("m_currentVehicle", &VehicleManager::m_currentVehicle)
        .state("m_commonInput", &VehicleManager::m_commonInput)
        .state("m_commonTelemetry", &VehicleManager::m_commonTelemetry)
        .state("selectedVehicleIndex", &VehicleManager::selectedVehicleIndex)
        .state("previousVehicleIndex", &VehicleManager::previousVehicleIndex)
        .op("AssignCars", &VehicleManager::AssignCars)
        .op("SelectVehicle", &VehicleManager::SelectVehicle)
        .op("SelectPreviousVehicle", &VehicleManager::SelectPreviousVehicle)
        .op("SelectNextVehicle", &VehicleManager::SelectNextVehicle)
        .op("EnableRandomVehicle", &VehicleManager::EnableRandomVehicle);
}

eng::Ref<VehicleManager> VehicleManager::Instance()
{
    eng::Ref<VehicleManager> roster(instance.get());
    roster.setFieldName("VehicleManager.instance");
    return roster;
}

// The manager that woke last is the one Instance() returns.
void VehicleManager::awake() { instance.reset(this); }

void VehicleManager::onEnable()
{
    // Either may be absent from this object; setupShared then falls back on the vehicle's own
    // component.
    m_commonInput.set(getComponent<VehicleStandardInput>());
    m_commonTelemetry.set(getComponent<eng::VehicleTelemetry>());
}

void VehicleManager::start()
{
    AssignCars();
    // The saved number counts from 1 and the list from 0: a saved 3 selects index 2, and with
    // nothing saved the 1 gives index 0. This replaces the value set in the scene.
    defaultVehicle = keys::SelectedBus.read(engine().store(), 1) - 1;
    // SelectVehicle disables only the current vehicle, so the rest have to be put into the
    // undriven state here.
    for (const eng::Ref<eng::VehicleController>& v : vehicles) {
        DisableVehicle(v.get());
    }
    SelectVehicle(defaultVehicle);
}

void VehicleManager::update()
{
    const eng::Input& in = eng::input();
    if (in.getKeyDown(previousVehicleKey)) {
        SelectPreviousVehicle();
    }
    if (in.getKeyDown(nextVehicleKey) || in.getKeyDown(alternateNextVehicleKey)) {
        SelectNextVehicle();
    }
}

void VehicleManager::AssignCars()
{
    eng::Object* cars = engine().findWithTag("Cars");
    if (!cars) {
        throw eng::MissingReference("the object tagged \"Cars\"");
    }
    for (eng::Object* child : cars->children()) {
        // Adds one entry for each child, so with a list that starts empty an index equals the
        // child's place under "Cars". A second call would append the same vehicles again.
        vehicles.emplace_back(child->getComponent<eng::VehicleController>());
    }
}

void VehicleManager::SelectVehicle(int index)
{
    // An index past the end changes nothing, while a negative one goes on and leaves no vehicle
    // driven.
    if (index >= static_cast<int>(vehicles.size())) {
        return;
    }
    if (m_currentVehicle) {
        // Has to come before EnableVehicle, or it would clear the shared target just set for the
        // new vehicle.
        DisableVehicle(m_currentVehicle.get());
        m_currentVehicle.clear();
    }
    if (index >= 0) {
        m_currentVehicle.set(vehicles[static_cast<size_t>(index)].get());
        EnableVehicle(m_currentVehicle.get());
        selectedVehicleIndex = index;
        previousVehicleIndex = index;
    }
    // May be negative: from -1, the next vehicle is index 0 and the previous one is the last.
    m_currentVehicleIdx = index;
}

void VehicleManager::SelectPreviousVehicle()
{
    if (vehicles.empty()) {
        return;
    }
    const int index = m_currentVehicleIdx - 1;
    // Wraps around: with three vehicles, going back from 0 selects 2.
    SelectVehicle(index < 0 ? static_cast<int>(vehicles.size()) - 1 : index);
}

void VehicleManager::SelectNextVehicle()
{
    int index = m_currentVehicleIdx + 1;
    if (index >= static_cast<int>(vehicles.size())) {
        index = 0;
    }
    SelectVehicle(vehicles.empty() ? -1 : index);
}

void VehicleManager::DisableVehicle(eng::VehicleController* vehicle)
{
    if (!vehicle) {
        return;
    }
    SetupVehicleComponents(*vehicle, false);
    vehicle->throttleInput = 0.0f;
    // Full brake keeps a vehicle nobody drives from rolling away.
    vehicle->brakeInput = 1.0f;
}

void VehicleManager::EnableVehicle(eng::VehicleController* vehicle)
{
    if (!vehicle) {
        return;
    }
    // The components come first, then the camera, which is optional.
    SetupVehicleComponents(*vehicle, true);
    if (cameraController) {
        cameraController->viewVehicle(vehicle->object());
        cameraController->ResetSmoothFollow();
    }
}

void VehicleManager::SetupVehicleComponents(eng::VehicleController& vehicle, bool enabled)
{
    eng::Object& o = vehicle.object();
    setupShared(o.getComponent<VehicleStandardInput>(), m_commonInput, overrideVehicleComponents, vehicle, enabled);
    setupShared(o.getComponent<eng::VehicleTelemetry>(), m_commonTelemetry, overrideVehicleComponents, vehicle, enabled);
    if (eng::VehicleDamage* damage = o.getComponent<eng::VehicleDamage>()) {
        // Leaves the repair key working for the driven vehicle alone.
        damage->enableRepairKey = enabled;
    }
    // Only the driven vehicle's nitro drains the one bar and widens the one view.
    if (VehicleNitro* nitro = o.getComponent<VehicleNitro>()) {
        nitro->setEnabled(enabled);
    }
}

void VehicleManager::EnableRandomVehicle()
{
    const int count = static_cast<int>(vehicles.size());
    // With a single vehicle the draw below could never find a different one and would loop
    // forever.
    if (count < 2) {
        engine().log().info("EnableRandomVehicle: the roster has " + std::to_string(count) +
                            " vehicle(s), none to swap to");
        return;
    }
    const int old = selectedVehicleIndex;
    eng::VehicleController& replaced = *vehicles[static_cast<size_t>(old)];
    const eng::Rigidbody* oldBody = replaced.getComponent<eng::Rigidbody>();
    // Read while the old vehicle is still active; a vehicle without a body counts as standing
    // still.
    const eng::Vec3 velocity = oldBody ? oldBody->velocity() : eng::Vec3(0.0f);
    int n = 0;
    do {
        // SelectVehicle and this method leave both indices equal, so a draw that differs from the
        // previous index also differs from the vehicle being replaced. With two vehicles the swap
        // always goes to the other.
        n = engine().randomRange(0, count);
        selectedVehicleIndex = n;
    } while (n == previousVehicleIndex);
    previousVehicleIndex = n;

    eng::VehicleController& next = *vehicles[static_cast<size_t>(n)];
    // The pose is copied before the new vehicle is activated, so it appears where the old one
    // stood.
    next.transform().setPosition(replaced.transform().position());
    next.transform().setRotation(replaced.transform().rotation());
    next.object().setActive(true);
    replaced.object().setActive(false);
    if (eng::Rigidbody* body = next.getComponent<eng::Rigidbody>()) {
        // Acceleration mode leaves mass out, so a heavy and a light vehicle get the same push: a
        // speed of 10 asks for an acceleration of 300 along the old direction of travel.
        body->addForce(velocity * 30.0f, eng::ForceMode::Acceleration);
    }
    // Hands over the input and the camera once the new vehicle is active and in place.
    EnableVehicle(&next);
}

} // namespace game
