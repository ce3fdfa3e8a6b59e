#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/GlObject.h"

#include <string>
#include <unordered_map>

namespace eng::gfx {

// GPU copies of interface sprites (by id) and glyph atlases, made the first time they are drawn.
class TextureCache {
public:
    // 0 for a sprite with no pixels or pixels that don't match its size.
    GLuint sprite(const Sprite& sprite);
    GLuint atlas(const GlyphAtlas& atlas);
    // A 1x1 white texture, bound where a shader samples nothing.
    GLuint white();
    void forget(const std::string& id) { sprites_.erase(id); }

private:
    std::unordered_map<std::string, GlTexture> sprites_;
    std::unordered_map<const GlyphAtlas*, GlTexture> atlases_;
    GlTexture white_;
};

} // namespace eng::gfx
