#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/FrameView.h"
#include "engine/render/InstancedQuad.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Shader.h"

#include <string>
#include <vector>

namespace eng::gfx {

// Draws particles as camera-facing quads and flares as glows over the 3D picture.
class EffectPass {
public:
    bool build(bool es, std::string& error);
    // Alpha-blended particles from far to near, then additive ones.
    void drawParticles(const FrameView& frame, const std::vector<Particle>& particles, RenderStats& stats);
    void drawFlares(const FrameView& frame, const Camera& camera, const std::vector<Flare>& flares, RenderStats& stats);

private:
    struct Instance {
        float centre[4]; // position, size
        float colour[4];
    };
    void draw(RenderStats& stats);

    Shader shader_;
    InstancedQuad quad_;
    std::vector<Instance> instances_;
    std::vector<std::uint32_t> order_;
    std::vector<float> depths_;
};

} // namespace eng::gfx
