#pragma once

namespace eng::gfx {

// Counts of the last rendered frame.
struct RenderStats {
    int drawCalls = 0;
    int meshBatches = 0; // instanced mesh draws
    int uiBatches = 0;   // interface draws
    int shadowBatches = 0; // instanced draws into the sun's depth map
    int culledMeshes = 0;  // meshes left out of the picture as out of view (or past the fog)
};

} // namespace eng::gfx
