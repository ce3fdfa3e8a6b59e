#pragma once
#include "engine/core/Handle.h"
#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/vehicle/VehicleController.h"

#include <vector>

namespace eng {
class VehicleCameraController;
class VehicleTelemetry;
} // namespace eng

namespace game {

class VehicleStandardInput;

// The roster of a driving level: the vehicles under "Cars", all parked but the one of the chosen
// character, which gets the vehicle input and the camera; a transform pickup swaps it for a
// random other one.
class VehicleManager : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<VehicleManager>& t);

    // The roster of the level now loaded; reading it while none is alive stops the caller.
    static eng::Ref<VehicleManager> Instance();

    std::vector<eng::Ref<eng::VehicleController>> vehicles;
    int defaultVehicle = 0;
    eng::Key previousVehicleKey = eng::Key::PageUp;
    eng::Key nextVehicleKey = eng::Key::PageDown;
    eng::Key alternateNextVehicleKey = eng::Key::Tab;
    eng::Ref<eng::VehicleCameraController> cameraController;
    bool overrideVehicleComponents = true;
    int selectedVehicleIndex = 0;
    int previousVehicleIndex = 0;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

    void AssignCars();
    void SelectVehicle(int index);
    void SelectPreviousVehicle();
    void SelectNextVehicle();
    void EnableVehicle(eng::VehicleController* vehicle);
    void DisableVehicle(eng::VehicleController* vehicle);
    void SetupVehicleComponents(eng::VehicleController& vehicle, bool enabled);
    void EnableRandomVehicle();

    eng::VehicleController* currentVehicle() const { return m_currentVehicle.get(); }

private:
    static eng::Handle<VehicleManager> instance;

    int m_currentVehicleIdx = -1;
    eng::Ref<eng::VehicleController> m_currentVehicle;
    eng::Ref<VehicleStandardInput> m_commonInput;
    eng::Ref<eng::VehicleTelemetry> m_commonTelemetry;
};

} // namespace game
