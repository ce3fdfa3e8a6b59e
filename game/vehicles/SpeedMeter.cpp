/*
 * Turns the saved speed into a number and a needle angle, worked out afresh each frame with no
 * smoothing.
 */
#include "game/vehicles/SpeedMeter.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/runlevels/SavedKeys.h"

#include <climits>
#include <cmath>

namespace game {

void SpeedMeter::reflect(eng::TypeBuilder<SpeedMeter>& t)
{
    t.field("busSpeedText", &SpeedMeter::busSpeedText)
        .field("needle", &SpeedMeter::needle)
        .state("BusSpeed", &SpeedMeter::BusSpeed)
        .state("maxSpeed", &SpeedMeter::maxSpeed)
        .state("maxAngle", &SpeedMeter::maxAngle)
        .state("finalAngle", &SpeedMeter::finalAngle);
}

void SpeedMeter::update()
{
    const float s = keys::BusSpeed.read(engine().store(), 0.0f);
    BusSpeed = std::fabs(3.0f * s);
    // Truncated, not rounded, so 59.9 shows 59; a NaN or infinite speed shows 0, and the cap keeps
    // the integer cast in range.
    const double shown = std::isfinite(BusSpeed) ? std::fmin(std::trunc(static_cast<double>(BusSpeed)), INT_MAX) : 0.0;
    busSpeedText->setText(std::to_string(static_cast<long long>(shown)));
    // With the defaults, 50 gives 50 / 100 * -160 * 0.5 = -40 degrees.
    finalAngle = BusSpeed / maxSpeed * maxAngle * 0.5f;
    needle->setLocalEulerAngles(eng::Vec3(0.0f, 0.0f, finalAngle));
}

} // namespace game
