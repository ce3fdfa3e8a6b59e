#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/FrameView.h"
#include "engine/render/GlObject.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Shader.h"
#include "engine/render/ShadowSettings.h"
#include "engine/render/StreamBuffer.h"

#include <array>
#include <string>
#include <vector>

namespace eng::gfx {

// Draws the sky and the lit primitive meshes, instanced by primitive, with the sun's shadows.
class MeshPass {
public:
    explicit MeshPass(ShadowSettings settings = defaultShadowSettings()) : settings_(settings) {}
    bool build(bool es, std::string& error);
    // The sun's depth map of the opaque meshes, for drawMeshes to shade with; before the frame's
    // own drawing, which it leaves bound again.
    void drawShadows(const FrameView& frame, const std::vector<MeshItem>& items, RenderStats& stats);
    // Opaque items near to far in runs of one primitive, the sky behind them, then see-through
    // ones from far to near.
    void drawMeshes(const FrameView& frame, const std::vector<MeshItem>& items, RenderStats& stats);

private:
    struct Instance {
        float position[3];
        float scale[3];
        float rotation[4];
        float colour[4];
        float uv[4];
        float textured;
    };
    struct Mesh {
        GlVertexArray vertexArray;
        GlBuffer vertices;
        GlBuffer indices;
        GLsizei indexCount = 0;
    };
    // Every primitive in full and with fewer sides; the coarse ones draw the shadow map, where
    // their outline differs by less than a texel, and meshes that show smaller than kCoarseRadius
    // pixels, where it differs by less than a pixel.
    static constexpr int kCoarseSegments = 16;
    static constexpr float kCoarseRadius = 48.0f;
    static constexpr int kMeshKinds = 2 * kPrimitiveCount;

    static void makeMesh(const MeshData& data, Mesh& mesh);
    bool buildShadowMap(std::string& error);
    Mat4 lightViewProjection(const FrameView& frame) const;
    // The opaque items inside the view-projection's box (only the shadow casters with castersOnly),
    // grouped by primitive, into opaque_; seen_ marks every item taken.
    void sortOpaque(const std::vector<MeshItem>& items, const Mat4& viewProjection, RenderStats& stats,
                    bool castersOnly = false);
    void setLightUniforms(const FrameView& frame);
    void drawSky(const FrameView& frame, RenderStats& stats);
    // Draws the items in order, one instanced draw per run of the same mesh (kinds_).
    void drawRuns(const std::vector<MeshItem>& items, const std::vector<std::uint32_t>& order, RenderStats& stats);
    void uploadInstances(const std::vector<MeshItem>& items, const std::vector<std::uint32_t>& order);

    ShadowSettings settings_;
    Shader sky_;
    Shader mesh_;
    Shader depth_;
    GlTexture shadowDepth_;
    GlFramebuffer shadowTarget_;
    Mat4 lightViewProjection_{1.0f};
    bool shadowsDrawn_ = false;
    GlVertexArray empty_;
    std::array<Mesh, kMeshKinds> meshes_;
    StreamBuffer instanceBuffer_;
    GlTexture stripes_;
    std::vector<Instance> instances_;
    std::vector<std::uint32_t> opaque_;
    std::vector<std::uint32_t> transparent_;
    std::vector<float> depths_;
    std::vector<char> seen_;
    std::vector<std::uint8_t> kinds_;
};

} // namespace eng::gfx
