#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/FrameView.h"
#include "engine/render/InstancedQuad.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Shader.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"

#include <string>
#include <vector>

namespace eng::gfx {

// Draws the interface in list order as instanced quads, one draw for each run of items that
// share their textures.
class UiPass {
public:
    bool build(bool es, std::string& error);
    void draw(const FrameView& frame, const std::vector<UiItem>& items, Font& regular, Font& bold,
              TextureCache& textures, RenderStats& stats);

private:
    struct Instance {
        float rect[4];   // quad in pixels: x, y, width, height
        float uv[4];     // u0, v0, u1, v1
        float colour[4];
        float border[4]; // border colour
        float shape[4];  // half width, half height, corner radius, border width
        float params[4]; // kind, fill, fill method, edge softness
        float turn[4];   // c, s, x, y: the quad's corners p go to [[c, s], [-s, c]] p + (x, y)
    };
    void addRect(const UiRect& rect, TextureCache& textures, RenderStats& stats);
    void addText(const UiText& text, Font& font, TextureCache& textures, RenderStats& stats);
    // Queues a quad; a quad that needs another texture than the queued ones flushes them first.
    void add(const Instance& instance, GLuint image, GLuint atlas, RenderStats& stats);
    void flush(RenderStats& stats);

    Shader shader_;
    InstancedQuad quad_;
    std::vector<Instance> instances_;
    GLuint image_ = 0;
    GLuint atlas_ = 0;
    GLuint white_ = 0;
    TextLayout layout_;
    std::vector<PlacedGlyph> glyphs_;
};

} // namespace eng::gfx
