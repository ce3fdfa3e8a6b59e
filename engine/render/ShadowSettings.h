#pragma once

namespace eng::gfx {

// The sun's shadow map.
struct ShadowSettings {
    int shadowMapSize;  // texels across the sun's depth map; 0 draws no shadows
    float shadowRadius; // metres the map covers each way around the ground ahead of the camera
    float shadowDepth;  // metres along the sunlight the map holds
};

ShadowSettings defaultShadowSettings();

} // namespace eng::gfx
