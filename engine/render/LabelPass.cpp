/*
 * Turns world labels into textured quads and draws them in batches that share one glyph atlas.
 * draw() drops labels that cannot show, sorts the rest by depth and lays each one out into
 * glyphs_; addGlyphs() turns those into corners in vertices_, and flush() uploads and draws what
 * has gathered. boundAtlas_ names the atlas the waiting vertices belong to, so a change of atlas
 * forces a flush first. build() must have succeeded before draw().
 */
#include "engine/render/LabelPass.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace eng::gfx {
namespace {

const char* const kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraPosition;
uniform vec2 u_fog;
out vec2 v_uv;
out vec4 v_colour;
out float v_fog;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    float dist = distance(a_position, u_cameraPosition);
    v_fog = u_fog.y > 0.0 ? smoothstep(u_fog.x, u_fog.y, dist) : 0.0;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

const char* const kFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in float v_fog;
uniform sampler2D u_atlas;
uniform vec3 u_fogColour;
layout(location = 0) out vec4 o_colour;
void main() {
    float coverage = texture(u_atlas, v_uv).r;
    if (coverage < 0.004) {
        discard;
    }
    o_colour = vec4(mix(v_colour.rgb, u_fogColour, v_fog), v_colour.w * coverage);
}
)";

} // namespace

bool LabelPass::build(bool es, std::string& error)
{
    if (!shader_.build(kVertex, kFragment, es, error)) {
        return false;
    }
    vertexArray_.reset(gl::genVertexArray());
    vertexBuffer_.build();
    glBindVertexArray(vertexArray_.get());
    // The index buffer binding is part of the vertex array's state, and flush() binds no indices
    // itself, so the quads are built while this array is bound.
    quads_.build();
    vertexBuffer_.bind();
    const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 4, offsetof(Vertex, colour));
    glBindVertexArray(0);
    // glUniform1i writes to the program in use. Unit 0 matches the GL_TEXTURE0 that flush()
    // selects.
    shader_.use();
    glUniform1i(shader_.uniform("u_atlas"), 0);
    return true;
}

void LabelPass::addGlyphs(const Vec3& origin, const Vec3& right, const Vec3& up, float unitsPerPixel, const Vec4& colour)
{
    for (const PlacedGlyph& g : glyphs_) {
        // Four vertices make one quad. A batch that has reached kMaxQuads takes no further glyphs.
        if (vertices_.size() / 4 >= QuadIndices::kMaxQuads) {
            return;
        }
        const auto corner = [&](float x, float y, float u, float v) {
            // Glyph coordinates grow downwards while `up` points upwards, hence the subtraction.
            const Vec3 p = origin + right * (x * unitsPerPixel) - up * (y * unitsPerPixel);
            vertices_.push_back(Vertex{{p.x, p.y, p.z}, {u, v}, {colour.x, colour.y, colour.z, colour.w}});
        };
        corner(g.x0, g.y0, g.u0, g.v0);
        corner(g.x1, g.y0, g.u1, g.v0);
        corner(g.x1, g.y1, g.u1, g.v1);
        corner(g.x0, g.y1, g.u0, g.v1);
    }
}

void LabelPass::flush(RenderStats& stats)
{
    if (vertices_.empty()) {
        return;
    }
    vertexBuffer_.upload(vertices_.data(), vertices_.size() * sizeof(Vertex));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boundAtlas_);
    glBindVertexArray(vertexArray_.get());
    // Each quad's 4 vertices are drawn with 6 indices: 10 glyphs are 40 vertices and 60 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++stats.drawCalls;
    vertices_.clear();
}

void LabelPass::draw(const FrameView& frame, const std::vector<WorldLabel>& labels, Font& regular, Font& bold,
                     int pixelSize, TextureCache& textures, RenderStats& stats)
{
    if (labels.empty()) {
        return;
    }
    const Environment& e = *frame.environment;
    shader_.use();
    glUniformMatrix4fv(shader_.uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
    glUniform3f(shader_.uniform("u_cameraPosition"), frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    const Vec2 fog = fogRange(e);
    glUniform2f(shader_.uniform("u_fog"), fog.x, fog.y);
    glUniform3f(shader_.uniform("u_fogColour"), e.fogColour.x, e.fogColour.y, e.fogColour.z);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    order_.clear();
    depths_.resize(labels.size());
    for (std::uint32_t i = 0; i < labels.size(); ++i) {
        depths_[i] = glm::dot(labels[i].position - frame.cameraPosition, frame.forward);
        // A depth of zero or less lies level with the camera or behind it.
        if (depths_[i] > 0.0f && !labels[i].text.empty() && labels[i].colour.w > 0.0f) {
            order_.push_back(i);
        }
    }
    // Far to near, because the labels blend over one another and write no depth that could sort
    // them out.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) { return depths_[a] > depths_[b]; });

    TextBox box;
    box.horizontal = HAlign::Centre;
    box.vertical = VAlign::Middle;
    box.snapToPixels = false;
    for (const std::uint32_t i : order_) {
        const WorldLabel& label = labels[i];
        Font& font = label.bold ? bold : regular;
        const GlyphAtlas& atlas = font.atlas(pixelSize);
        const GLuint texture = textures.atlas(atlas);
        if (texture != boundAtlas_) {
            // Flush before changing boundAtlas_: the waiting vertices hold texture coordinates of
            // the old atlas.
            flush(stats);
            boundAtlas_ = texture;
        }
        const float size = static_cast<float>(atlas.pixelSize);
        glyphs_.clear();
        layout_.layout(font, atlas, label.text, size, box, glyphs_);
        const Quat q = glm::normalize(label.rotation);
        const Vec3 right = label.faceCamera ? frame.right : q * axis::right;
        const Vec3 up = label.faceCamera ? frame.up : q * axis::up;
        // World units per atlas pixel: a label 0.5 high from a 32-pixel atlas gives 0.5 / 32 =
        // 0.015625.
        const float unitsPerPixel = label.height / size;
        if (label.shadowColour.w > 0.0f) {
            const float offset = label.height * 0.06f;
            // The shadow goes in first so that the text blends over it. It is shifted right and
            // down by 6% of the height, 0.03 for a label 0.5 high.
            addGlyphs(label.position + (right - up) * offset, right, up, unitsPerPixel, label.shadowColour);
        }
        addGlyphs(label.position, right, up, unitsPerPixel, label.colour);
    }
    flush(stats);
    // GL generates no texture named 0, so the next call's first label picks its atlas afresh.
    boundAtlas_ = 0;
}

} // namespace eng::gfx
