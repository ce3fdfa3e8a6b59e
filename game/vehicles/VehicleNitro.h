#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumField.h"

namespace eng {
class Collider;
class Image;
class Rigidbody;
} // namespace eng

namespace game {

// Nitro on one vehicle: while the shared switch is on and the bar is not empty it pushes the
// vehicle forward and widens the camera's view; a transform pickup swaps the vehicle.
class VehicleNitro : public eng::Component {
public:
    enum class Mode { Acceleration, Impulse };

    static void reflect(eng::TypeBuilder<VehicleNitro>& t);

    static constexpr float kDrainPerSecond = 0.2f;
    static constexpr float kRefillPerSecond = 0.1f;
    static constexpr float kWidenPerSecond = 40.0f;
    static constexpr float kNarrowPerSecond = 60.0f;

    // Nitro is on: one switch for every vehicle.
    static bool NitroClicked;

    Mode mode = Mode::Acceleration;
    float value = 10.0f;
    float maxVelocity = 150.0f;
    float startLook = 60.0f;
    float EndLook = 60.0f;
    eng::Ref<eng::Image> nitrobar;
    eng::Ref<eng::Object> Car1AfterBurner1;
    eng::Ref<eng::Object> Car1AfterBurner2;
    eng::Ref<eng::Rigidbody> m_rigidbody;
    bool isNitro = false;

    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(eng::Collider& other) override;

    void NitroButtonClickedDown1();
    void NitroButtonClickedUp1();
};

} // namespace game

template <>
struct eng::EnumNames<game::VehicleNitro::Mode> {
    static constexpr bool known = true;
    static const std::vector<std::pair<game::VehicleNitro::Mode, const char*>>& list();
};
