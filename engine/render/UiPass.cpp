/*
 * Draws the interface as instanced quads in the order of the item list, so later items cover
 * earlier ones. Rectangles and text become instances of one shared layout, collected in a batch
 * that is sent when a different sprite or atlas is needed and once more at the end. One shader
 * handles plain boxes, sprites and glyphs, choosing by a number in each instance. The build step
 * must succeed before anything is drawn.
 */
#include "engine/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng::gfx {
namespace {

// The fragment shader tells these apart by comparing with 0.5 and 1.5, so each must stay on its
// side of those limits.
constexpr float kPlain = 0.0f;
constexpr float kSprite = 1.0f;
constexpr float kGlyph = 2.0f;

// Turns the quad in pixels, then maps y-down pixels to clip space: in an 800x600 viewport the
// point (200, 150) lands at (-0.5, 0.5). v_local is taken before the turn, so the fragment shader
// measures edges in the box's own unrotated frame.
const char* const kVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_rect;
layout(location = 2) in vec4 i_uv;
layout(location = 3) in vec4 i_colour;
layout(location = 4) in vec4 i_border;
layout(location = 5) in vec4 i_shape;
layout(location = 6) in vec4 i_params;
layout(location = 7) in vec4 i_turn;
uniform vec2 u_viewport;
out vec2 v_local;
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_border;
out vec4 v_shape;
out vec4 v_params;
void main() {
    vec2 q = i_rect.xy + a_corner * i_rect.zw;
    vec2 p = vec2(i_turn.x * q.x + i_turn.y * q.y, -i_turn.y * q.x + i_turn.x * q.y) + i_turn.zw;
    v_local = (a_corner - 0.5) * i_rect.zw;
    v_uv = mix(i_uv.xy, i_uv.zw, a_corner);
    v_colour = i_colour;
    v_border = i_border;
    v_shape = i_shape;
    v_params = i_params;
    gl_Position = vec4(p.x / u_viewport.x * 2.0 - 1.0, 1.0 - p.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// The distance d is negative inside the rounded box, and 0.5 - d gives an edge one pixel wide.
// With a border of 2, d = -1 shows the border and d = -3 the inside. A radial fill starts at the
// top and runs clockwise, so 0.25 keeps the top right quarter; multiplying the angle by the
// distance from the centre turns it into pixels, which keeps that edge one pixel soft as well.
// Glyphs return early and use only the atlas's red channel as alpha.
const char* const kFragment = R"(
in vec2 v_local;
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_border;
in vec4 v_shape;
in vec4 v_params;
uniform sampler2D u_image;
uniform sampler2D u_atlas;
layout(location = 0) out vec4 o_colour;
const float kTurn = 6.28318531;
float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}
void main() {
    if (v_params.x > 1.5) {
        o_colour = vec4(v_colour.rgb, v_colour.w * texture(u_atlas, v_uv).r);
        return;
    }
    vec2 halfSize = v_shape.xy;
    float radius = min(v_shape.z, min(halfSize.x, halfSize.y));
    float d = roundedBox(v_local, halfSize, radius);
    float softness = v_params.w;
    float coverage = softness > 0.0 ? 1.0 - smoothstep(-softness, softness, d) : clamp(0.5 - d, 0.0, 1.0);
    vec4 inside = v_colour;
    if (v_params.x > 0.5) {
        inside *= texture(u_image, v_uv);
    }
    vec4 colour = inside;
    if (v_shape.w > 0.0) {
        colour = mix(v_border, inside, clamp(0.5 - (d + v_shape.w), 0.0, 1.0));
    }
    float fill = v_params.y;
    if (fill < 1.0) {
        if (v_params.z < 0.5) {
            coverage *= clamp(fill * 2.0 * halfSize.x - (v_local.x + halfSize.x) + 0.5, 0.0, 1.0);
        } else {
            float angle = atan(v_local.x, -v_local.y);
            if (angle < 0.0) {
                angle += kTurn;
            }
            coverage *= clamp((fill * kTurn - angle) * length(v_local) + 0.5, 0.0, 1.0);
        }
    }
    o_colour = vec4(colour.rgb, colour.w * coverage);
}
)";

void copy4(float* out, const Vec4& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}

void copyTurn(float* out, const UiTurn& t) { copy4(out, Vec4(t.c, t.s, t.x, t.y)); }

} // namespace

bool UiPass::build(bool es, std::string& error)
{
    if (!shader_.build(kVertex, kFragment, es, error)) {
        return false;
    }
    // The first number of each entry must match a location in the vertex shader; location 0 is the
    // quad's corner.
    quad_.build(sizeof(Instance), {{1, 4, offsetof(Instance, rect)},
                                   {2, 4, offsetof(Instance, uv)},
                                   {3, 4, offsetof(Instance, colour)},
                                   {4, 4, offsetof(Instance, border)},
                                   {5, 4, offsetof(Instance, shape)},
                                   {6, 4, offsetof(Instance, params)},
                                   {7, 4, offsetof(Instance, turn)}});
    // Sampler uniforms are set on the program in use and stay with it, so once is enough. Units 0
    // and 1 must agree with the bindings in flush.
    shader_.use();
    glUniform1i(shader_.uniform("u_image"), 0);
    glUniform1i(shader_.uniform("u_atlas"), 1);
    return true;
}

void UiPass::draw(const FrameView& frame, const std::vector<UiItem>& items, Font& regular, Font& bold,
                  TextureCache& textures, RenderStats& stats)
{
    if (items.empty()) {
        return;
    }
    // Fetched before any item is added, since a flush in the middle of the list may already need
    // it.
    white_ = textures.white();
    shader_.use();
    glUniform2f(shader_.uniform("u_viewport"), static_cast<float>(frame.width), static_cast<float>(frame.height));
    // Order alone decides what is on top, so depth is neither tested nor written. These states are
    // left set when the pass ends.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own source factor so that the frame's alpha stays right: half-transparent
    // over opaque gives 0.5 + 0.5 = 1, where the colour factor would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiItem& item : items) {
        if (const auto* rect = std::get_if<UiRect>(&item)) {
            addRect(*rect, textures, stats);
        } else if (const auto* text = std::get_if<UiText>(&item)) {
            addText(*text, text->bold ? bold : regular, textures, stats);
        }
    }
    flush(stats);
}

void UiPass::addRect(const UiRect& rect, TextureCache& textures, RenderStats& stats)
{
    const ScreenRect& r = rect.rect;
    const float fill = std::clamp(rect.fill, 0.0f, 1.0f);
    // Nothing is queued for an empty box or fill, not even its shadow.
    if (r.width <= 0.0f || r.height <= 0.0f || fill <= 0.0f) {
        return;
    }
    Instance instance{};
    instance.uv[2] = 1.0f;
    instance.uv[3] = 1.0f;
    instance.shape[0] = r.width * 0.5f;
    instance.shape[1] = r.height * 0.5f;
    instance.shape[2] = std::max(rect.cornerRadius, 0.0f);
    instance.params[1] = fill;
    instance.params[2] = rect.fillMethod == FillMethod::Radial ? 1.0f : 0.0f;
    copyTurn(instance.turn, rect.turn);

    // The shadow is queued before the box so that it lies behind it.
    if (rect.shadow.colour.w > 0.0f) {
        // Copied before the border is set, so the shadow has none, but it keeps the box's fill and
        // turn. Only the quad grows by the blur while the shape keeps its size: a box 100 wide
        // with blur 8 gets a quad 116 wide, room for the fade from 8 pixels inside the edge to 8
        // outside.
        Instance shadow = instance;
        const float blur = std::max(rect.shadow.blur, 0.0f);
        shadow.rect[0] = r.x + rect.shadow.offset.x - blur;
        shadow.rect[1] = r.y + rect.shadow.offset.y - blur;
        shadow.rect[2] = r.width + blur * 2.0f;
        shadow.rect[3] = r.height + blur * 2.0f;
        copy4(shadow.colour, rect.shadow.colour);
        shadow.params[0] = kPlain;
        shadow.params[3] = blur;
        add(shadow, 0, 0, stats);
    }

    // A clear rect without a border shows nothing: no pixels to shade and blend.
    if (rect.colour.w <= 0.0f && (rect.borderWidth <= 0.0f || rect.borderColour.w <= 0.0f)) {
        return;
    }
    instance.rect[0] = r.x;
    instance.rect[1] = r.y;
    instance.rect[2] = r.width;
    instance.rect[3] = r.height;
    copy4(instance.colour, rect.colour);
    copy4(instance.border, rect.borderColour);
    instance.shape[3] = std::max(rect.borderWidth, 0.0f);
    // A sprite without a usable texture gives 0, and the box is drawn in its plain colour.
    const GLuint image = rect.sprite ? textures.sprite(*rect.sprite) : 0;
    instance.params[0] = image != 0 ? kSprite : kPlain;
    add(instance, image, 0, stats);
}

void UiPass::addText(const UiText& text, Font& font, TextureCache& textures, RenderStats& stats)
{
    if (text.text.empty() || text.fontSize <= 0.0f) {
        return;
    }
    // The atlas is picked for the font size, and layout scales its glyphs to the exact size.
    const GlyphAtlas& atlas = font.atlas(Font::atlasSizeFor(text.fontSize));
    const GLuint texture = textures.atlas(atlas);
    TextBox box;
    box.rect = text.rect;
    box.horizontal = text.horizontal;
    box.vertical = text.vertical;
    box.wrap = text.wrap;
    // Layout appends to the list, so glyphs of the previous text must go first.
    glyphs_.clear();
    layout_.layout(font, atlas, text.text, text.fontSize, box, glyphs_);

    Instance glyph{};
    glyph.params[0] = kGlyph;
    glyph.params[1] = 1.0f;
    copyTurn(glyph.turn, text.turn);
    // Shadow and text share one layout, so the shadow is an exact copy of the glyphs, moved by its
    // offset.
    const auto emit = [&](const Vec2& offset, const Vec4& colour) {
        copy4(glyph.colour, colour);
        for (const PlacedGlyph& g : glyphs_) {
            glyph.rect[0] = g.x0 + offset.x;
            glyph.rect[1] = g.y0 + offset.y;
            glyph.rect[2] = g.x1 - g.x0;
            glyph.rect[3] = g.y1 - g.y0;
            glyph.uv[0] = g.u0;
            glyph.uv[1] = g.v0;
            glyph.uv[2] = g.u1;
            glyph.uv[3] = g.v1;
            add(glyph, 0, texture, stats);
        }
    };
    if (text.shadow.colour.w > 0.0f) {
        emit(text.shadow.offset, text.shadow.colour);
    }
    emit(Vec2(0.0f), text.colour);
}

// A batch can hold one sprite and one atlas, and 0 means the instance needs none. Sprite A, text
// from atlas B and a plain box share a draw call; a following sprite C sends them off first. The
// check must come before the instance is stored, or it would be drawn with the wrong texture.
void UiPass::add(const Instance& instance, GLuint image, GLuint atlas, RenderStats& stats)
{
    if ((image != 0 && image_ != 0 && image != image_) || (atlas != 0 && atlas_ != 0 && atlas != atlas_)) {
        flush(stats);
    }
    if (image != 0) {
        image_ = image;
    }
    if (atlas != 0) {
        atlas_ = atlas;
    }
    instances_.push_back(instance);
}

void UiPass::flush(RenderStats& stats)
{
    if (!instances_.empty()) {
        quad_.upload(instances_.data(), instances_.size() * sizeof(Instance));
        glActiveTexture(GL_TEXTURE0);
        // Both units are bound anew for each batch, because uploading a texture between batches
        // leaves that texture bound. White fills a unit the batch doesn't use.
        glBindTexture(GL_TEXTURE_2D, image_ != 0 ? image_ : white_);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlas_ != 0 ? atlas_ : white_);
        glActiveTexture(GL_TEXTURE0);
        quad_.draw(instances_.size());
        ++stats.drawCalls;
        ++stats.uiBatches;
    }
    instances_.clear();
    // Cleared so that the next batch can take whichever textures come first.
    image_ = 0;
    atlas_ = 0;
}

} // namespace eng::gfx
