#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/FrameView.h"
#include "engine/render/GlObject.h"
#include "engine/render/QuadIndices.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Shader.h"
#include "engine/render/StreamBuffer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"

#include <string>
#include <vector>

namespace eng::gfx {

// Draws text placed in the world, from far to near, depth-tested against the meshes.
class LabelPass {
public:
    bool build(bool es, std::string& error);
    // Glyphs come from the atlases of `pixelSize`, shrunk or grown to each label's height.
    void draw(const FrameView& frame, const std::vector<WorldLabel>& labels, Font& regular, Font& bold, int pixelSize,
              TextureCache& textures, RenderStats& stats);

private:
    struct Vertex {
        float position[3];
        float uv[2];
        float colour[4];
    };
    void addGlyphs(const Vec3& origin, const Vec3& right, const Vec3& up, float unitsPerPixel, const Vec4& colour);
    void flush(RenderStats& stats);

    Shader shader_;
    GlVertexArray vertexArray_;
    StreamBuffer vertexBuffer_;
    QuadIndices quads_;
    GLuint boundAtlas_ = 0;
    TextLayout layout_;
    std::vector<PlacedGlyph> glyphs_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> order_;
    std::vector<float> depths_;
};

} // namespace eng::gfx
