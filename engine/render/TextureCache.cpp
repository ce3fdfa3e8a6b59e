/*
 * Uploads sprites and glyph atlases to GL on first use and hands out the stored texture name
 * afterwards. The cache owns the textures, so callers must not delete the names. A sprite whose
 * pixels change under the same id keeps its old texture until it is forgotten, and atlases are
 * told apart by address, so they must stay in place.
 */
#include "engine/render/TextureCache.h"

namespace eng::gfx {
namespace {

GLuint upload(GLenum internalFormat, GLenum format, int width, int height, const std::uint8_t* pixels, bool mipmaps)
{
    const GLuint texture = gl::genTexture();
    glBindTexture(GL_TEXTURE_2D, texture);
    // Atlas rows have one byte per texel; GL's default alignment of 4 would skew widths that
    // aren't multiples of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // GL's default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

GLuint TextureCache::sprite(const Sprite& sprite)
{
    auto found = sprites_.find(sprite.id);
    if (found != sprites_.end()) {
        return found->second.get();
    }
    const Image& image = sprite.image;
    const std::size_t expected = static_cast<std::size_t>(image.width > 0 ? image.width : 0) *
                                 static_cast<std::size_t>(image.height > 0 ? image.height : 0) * 4;
    // GL reads width * height * 4 bytes without knowing the buffer's size, so a 2x3 image must
    // hold exactly 24. A rejected sprite is not cached and is checked again next time.
    if (expected == 0 || image.rgba.size() != expected) {
        return 0;
    }
    GlTexture texture(upload(GL_RGBA8, GL_RGBA, image.width, image.height, image.rgba.data(), true));
    const GLuint name = texture.get();
    sprites_.emplace(sprite.id, std::move(texture));
    return name;
}

GLuint TextureCache::atlas(const GlyphAtlas& atlas)
{
    auto found = atlases_.find(&atlas);
    if (found != atlases_.end()) {
        return found->second.get();
    }
    // Oversampled atlases are made to be read one level at a time; the others shrink with mipmaps.
    GlTexture texture(upload(GL_R8, GL_RED, atlas.width, atlas.height, atlas.pixels.data(), atlas.oversample == 1));
    const GLuint name = texture.get();
    atlases_.emplace(&atlas, std::move(texture));
    return name;
}

GLuint TextureCache::white()
{
    if (!white_) {
        const std::uint8_t pixel[4] = {255, 255, 255, 255};
        white_.reset(upload(GL_RGBA8, GL_RGBA, 1, 1, pixel, false));
    }
    return white_.get();
}

} // namespace eng::gfx
