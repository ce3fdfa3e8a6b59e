/*
 * Treats the near plane as a window in front of an assumed camera position, so that casts towards
 * its corners test the whole view opening and not just its centre.
 */
#include "game/character/Extension.h"

#include "engine/core/Engine.h"
#include "engine/scene/Object.h"
#include "engine/ui/UiSystem.h"
#include "engine/visual/Camera.h"

#include <cmath>

namespace game {

ClipPlanePoints Extension::NearClipPlanePoints(const eng::Camera& camera, const eng::Vec3& pos, float clipPlaneMargin)
{
    const float n = camera.nearClipPlane;
    // Half the vertical field of view gives the half height: 60 degrees and a near plane of 0.3
    // give about 0.173, and a 16:9 aspect then makes the half width about 0.308.
    const float halfHeight = n * std::tan(0.5f * camera.fieldOfView * eng::kDegToRad);
    const float halfWidth = halfHeight * camera.aspectFor(camera.engine().system<eng::UiSystem>().screenSize());
    const float w = halfWidth * (1.0f + clipPlaneMargin);
    const float h = halfHeight * (1.0f + clipPlaneMargin);
    const eng::Object& t = camera.transform();
    const eng::Vec3 r = t.right();
    const eng::Vec3 u = t.up();
    const eng::Vec3 f = t.forward() * n;
    ClipPlanePoints points;
    points.UpperLeft = pos - r * w + u * h + f;
    points.UpperRight = pos + r * w + u * h + f;
    points.LowerLeft = pos - r * w - u * h + f;
    points.LowerRight = pos + r * w - u * h + f;
    return points;
}

} // namespace game
