#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

namespace eng {
class LensFlare;
}

namespace game {

// The police car's lights: blue flashes twice, then red twice, one second a round, forever, in
// game time (they stand still while the time scale is 0).
class LensFlayerHandlerScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<LensFlayerHandlerScript>& t);

    static constexpr float kFlash = 0.1f;
    static constexpr float kHandOver = 0.2f;

    eng::Ref<eng::LensFlare> car1BL;
    eng::Ref<eng::LensFlare> car1RL;

    void start() override;

private:
    eng::Routine blueLight();
    eng::Routine redLight();
    // Two flashes of the blue or the red light, then the other's turn.
    eng::Routine flash(bool blue);
};

} // namespace game
