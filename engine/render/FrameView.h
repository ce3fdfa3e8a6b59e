#pragma once
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

#include <algorithm>

namespace eng::gfx {

// What every pass of one frame needs to know about the camera and the frame.
struct FrameView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    int width = 1;
    int height = 1;
    const Environment* environment = nullptr;
};

// Fog start and end as the shaders take them; an end of 0 means no fog.
inline Vec2 fogRange(const Environment& e)
{
    return e.fogEnd > 0.0f ? Vec2(e.fogStart, std::max(e.fogEnd, e.fogStart + 1e-3f)) : Vec2(0.0f);
}

} // namespace eng::gfx
