#pragma once

namespace eng::gfx {

// Counts of the last rendered frame.
struct RenderStats {
    int drawCalls = 0;
    int meshBatches = 0; // instanced mesh draws
    int uiBatches = 0;   // interface draws
};

} // namespace eng::gfx
