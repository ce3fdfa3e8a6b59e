/*
 * Draws a frame's mesh items with sun shadows, a sky and fog, using one instanced draw per run of
 * items that share a mesh. After build(), a frame calls drawShadows() before drawMeshes(): the
 * first fills the depth map and sets lightViewProjection_ and shadowsDrawn_, which the second
 * hands to the shader and then clears the flag. drawMeshes() draws opaque items near to far, then
 * the sky, then transparent ones far to near. Both passes refill the same scratch lists (seen_,
 * opaque_, kinds_) and the same instance buffer, so neither can rely on what the other left there.
 */
#include "engine/render/MeshPass.h"

#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace eng::gfx {
namespace {

// Needs no vertex buffer: vertex numbers 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the whole screen. With z equal to w its depth comes out as 1, the far
// plane.
const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The matrix undoes the projection and the camera's turn but not its position, so a far-plane
// point divided by w is a direction from the eye. High powers come from repeated squaring and are
// then multiplied together: 512 + 64 + 24 = 600. Fog covers the sky fully where h is -0.12 or
// lower and fades out by the horizon at 0.
const char* const kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseRotation;
uniform vec3 u_skyTop;
uniform vec3 u_skyBottom;
uniform vec3 u_fogColour;
uniform float u_fogOn;
uniform vec3 u_toLight;
uniform vec3 u_lightColour;
layout(location = 0) out vec4 o_colour;
void main() {
    vec4 far = u_inverseRotation * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w);
    float h = dir.y;
    vec3 colour = mix(u_skyBottom, u_skyTop, smoothstep(0.0, 0.75, h));
    float sun8 = max(dot(dir, u_toLight), 0.0);
    sun8 *= sun8;
    sun8 *= sun8;
    sun8 *= sun8;
    float sun24 = sun8 * sun8 * sun8;
    float sun64 = sun8 * sun8;
    sun64 *= sun64;
    sun64 *= sun64;
    float sun512 = sun64 * sun64;
    sun512 *= sun512;
    sun512 *= sun512;
    // The sun's disc (the 600th power) and its glow (the 24th).
    float sun600 = sun512 * sun64 * sun24;
    colour += u_lightColour * (sun600 * 0.9 + sun24 * 0.12) * smoothstep(-0.02, 0.04, h);
    colour = mix(colour, u_fogColour, u_fogOn * (1.0 - smoothstep(-0.12, 0.0, h)));
    o_colour = vec4(colour, 1.0);
}
)";

// Where a mesh instance puts a vertex, shared by the lit and the shadow-map vertex shaders (it
// reads their a_position, a_capsule, i_scale and i_rotation). Capsule ends keep a round radius; the
// straight middle takes up the rest of the height.
const char* const kPlacement = R"(
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
float placedHeight() {
    return mix(i_scale.y, min(abs(i_scale.x), abs(i_scale.z)), a_capsule.x);
}
vec3 placedLocal(float height) {
    float reach = max(0.5 * i_scale.y - 0.5 * min(abs(i_scale.x), abs(i_scale.z)), 0.0);
    return vec3(a_position.x * i_scale.x, a_position.y * height + a_capsule.y * reach, a_position.z * i_scale.z);
}
)";

// Locations 0 to 3 are read per vertex and 4 to 9 per instance, matching makeMesh() and
// drawRuns(). Normals are divided by the stretch so that they stay perpendicular on unevenly
// scaled meshes: with a scale of (2,1,1), a normal of (0.71,0.71,0) turns into (0.45,0.89,0). The
// 1e-5 floor avoids dividing by zero for a flat item. As an example of the capsule placement, a
// scale of (1,3,1) with a_capsule (1,1) gives height 1 and reach 1, so a vertex at y 0.5 lands at
// 1.5, half of the full height.
const std::string kMeshVertex = std::string(R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec2 a_capsule;
layout(location = 4) in vec3 i_position;
layout(location = 5) in vec3 i_scale;
layout(location = 6) in vec4 i_rotation;
layout(location = 7) in vec4 i_colour;
layout(location = 8) in vec4 i_uv;
layout(location = 9) in float i_textured;
uniform mat4 u_viewProjection;
uniform mat4 u_lightViewProjection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_colour;
out float v_textured;
out vec3 v_shadow;
)") + kPlacement + R"(
void main() {
    float height = placedHeight();
    vec3 local = placedLocal(height);
    vec3 stretch = max(abs(vec3(i_scale.x, height, i_scale.z)), vec3(1e-5));
    v_normal = rotate(i_rotation, normalize(a_normal / stretch));
    v_world = i_position + rotate(i_rotation, local);
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_colour = i_colour;
    v_textured = i_textured;
    // Where the point, pushed 3 cm out along its normal, lies in the sun's depth map (0 ... 1).
    v_shadow = (u_lightViewProjection * vec4(v_world + v_normal * 0.03, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = u_viewProjection * vec4(v_world, 1.0);
}
)";

// In sunlight(), the three weights along an axis are 1 - f, 1 and f, which sum to 2, so the nine
// taps sum to 4 and the result is divided by 4. With f = 0.25 they are 0.75, 1 and 0.25. Points
// outside the map count as lit, and the 0.002 taken off the depth keeps a surface from shadowing
// itself. In main(), h16 times its own square makes the highlight a 48th power.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_colour;
in float v_textured;
in vec3 v_shadow;
uniform sampler2D u_stripes;
uniform sampler2D u_shadowMap;
uniform float u_shadowOn;
uniform float u_shadowTexel;
uniform vec3 u_skyTop;
uniform vec3 u_skyBottom;
uniform vec3 u_toLight;
uniform vec3 u_lightColour;
uniform vec3 u_ambient;
uniform vec3 u_fogColour;
uniform vec2 u_fog;
uniform vec3 u_cameraPosition;
layout(location = 0) out vec4 o_colour;
float square(float x) {
    return x * x;
}
// How much of the sun reaches this point: 1 in the open, 0 in a shadow, soft at the edges (a tent
// of 3 x 3 depth-map taps round the nearest texel, each weighted by how near the point lies to it).
float sunlight() {
    vec3 s = v_shadow;
    if (u_shadowOn < 0.5 || s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) {
        return 1.0;
    }
    vec2 grid = s.xy / u_shadowTexel;
    vec2 centre = floor(grid) + 0.5;
    vec2 f = grid - centre + 0.5;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y) {
        float wy = y == -1 ? 1.0 - f.y : (y == 1 ? f.y : 1.0);
        for (int x = -1; x <= 1; ++x) {
            float wx = x == -1 ? 1.0 - f.x : (x == 1 ? f.x : 1.0);
            float depth = textureLod(u_shadowMap, (centre + vec2(float(x), float(y))) * u_shadowTexel, 0.0).r;
            lit += wx * wy * step(s.z - 0.002, depth);
        }
    }
    return lit / 4.0;
}
void main() {
    vec3 n = normalize(v_normal);
    vec4 albedo = v_colour;
    if (v_textured > 0.5) {
        albedo.rgb *= texture(u_stripes, v_uv).rgb;
    }
    vec3 toEye = u_cameraPosition - v_world;
    float dist = length(toEye);
    vec3 e = toEye / max(dist, 1e-4);
    float diffuse = max(dot(n, u_toLight), 0.0);
    if (diffuse > 0.0) {
        diffuse *= sunlight();
    }
    // The sky lights every side a little: its top colour from above, its horizon from the sides.
    vec3 sky = mix(u_skyBottom, u_skyTop, clamp(n.y, 0.0, 1.0)) * (0.6 + 0.4 * clamp(n.y + 0.5, 0.0, 1.0));
    vec3 ambient = u_ambient * (0.85 + 0.15 * n.y) + 0.22 * sky;
    float h2 = square(max(dot(n, normalize(u_toLight + e)), 0.0));
    float h16 = square(square(square(h2)));
    float specular = h16 * square(h16) * 0.3 * step(0.0, diffuse);
    float rim = square(square(1.0 - max(dot(n, e), 0.0))) * 0.2;
    vec3 lit = albedo.rgb * (ambient + u_lightColour * diffuse) + u_lightColour * specular + u_ambient * rim;
    float fog = u_fog.y > 0.0 ? smoothstep(u_fog.x, u_fog.y, dist) : 0.0;
    o_colour = vec4(mix(lit, u_fogColour, fog), albedo.a);
}
)";

// The mesh vertex shader's placement alone, for the shadow map.
const std::string kDepthVertex = std::string(R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec2 a_capsule;
layout(location = 4) in vec3 i_position;
layout(location = 5) in vec3 i_scale;
layout(location = 6) in vec4 i_rotation;
uniform mat4 u_viewProjection;
)") + kPlacement + R"(
void main() {
    gl_Position = u_viewProjection * vec4(i_position + rotate(i_rotation, placedLocal(placedHeight())), 1.0);
}
)";

// The shadow target has no colour attachment, so the depth written by the rasteriser is the whole
// result.
const char* const kDepthFragment = R"(
void main() {
}
)";

// One bright and one darker band per repeat across v, with soft edges.
GLuint makeStripeTexture()
{
    constexpr int kSize = 64;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / kSize;
        // Multiplying the sine by 6 and clamping flattens it into two bands with short ramps
        // between them, wherever the sine is within 1/6 of zero. The bands come out as 255 (0.86 +
        // 0.14) and 184 (0.72 * 255, rounded); row 0 lies on a ramp and gets 230.
        const float wave = std::clamp(std::sin(v * 2.0f * glm::pi<float>()) * 6.0f, -1.0f, 1.0f);
        const auto value = static_cast<std::uint8_t>(std::lround((0.86f + 0.14f * wave) * 255.0f));
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    }
    const GLuint texture = gl::genTexture();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

void setVec3(GLint location, const Vec3& v) { glUniform3f(location, v.x, v.y, v.z); }

// Flips the direction the light travels in to a unit vector pointing at the light. A direction of
// almost no length would divide by zero, so it counts as a light straight overhead.
Vec3 towardsLight(const Environment& e)
{
    const float length = glm::length(e.lightDirection);
    return length > 1e-6f ? -e.lightDirection / length : Vec3(0.0f, 1.0f, 0.0f);
}

// The six planes of a view-projection's box, each (normal, offset) with the inside positive.
std::array<Vec4, 6> frustumPlanes(const Mat4& m)
{
    // glm stores columns first, so row i takes the i-th element of each column. A point is inside
    // when -w <= x <= w, and likewise for y and z; w + x >= 0 is therefore row 3 plus row 0, and w
    // - x >= 0 is row 3 minus row 0.
    const auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    std::array<Vec4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& p : planes) {
        // With unit normals, the plane equation gives a distance in world units that can be
        // compared with a radius. The floor avoids a division by zero.
        p /= std::max(glm::length(Vec3(p)), 1e-6f);
    }
    return planes;
}

// Whether a mesh's bounding sphere reaches into the box.
bool visible(const MeshItem& item, const std::array<Vec4, 6>& planes)
{
    // Half the diagonal encloses a box of this size however it is turned: 2 x 2 x 1 has a diagonal
    // of 3 and so a radius of 1.5.
    const float radius = 0.5f * glm::length(item.size * item.scale);
    for (const Vec4& p : planes) {
        // Lying wholly outside one plane is enough to reject. A sphere near a corner can pass
        // every plane and still miss the box, which costs a needless draw but loses nothing
        // visible.
        if (glm::dot(Vec3(p), item.position) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

// Whether a mesh's shadow, `reach` long along the light, can fall into the box.
bool castsInto(const MeshItem& item, const std::array<Vec4, 6>& planes, const Vec3& reach)
{
    const float radius = 0.5f * glm::length(item.size * item.scale);
    for (const Vec4& p : planes) {
        const float from = glm::dot(Vec3(p), item.position) + p.w;
        // Distance to a plane changes linearly along the sweep, so if the sphere is outside at
        // both ends it is outside in between. With radius 1 and a start at -5, a reach of +3
        // towards the inside ends at -2 and is rejected, while +6 ends at 1 and is kept.
        if (from < -radius && from + glm::dot(Vec3(p), reach) < -radius) {
            return false;
        }
    }
    return true;
}

// The full or the coarse mesh of a primitive; only round ones have a coarse one of their own.
std::uint8_t meshKind(Primitive primitive, bool coarse)
{
    // Kinds below kPrimitiveCount are the full meshes and those from there on are the coarse ones,
    // in the order build() fills meshes_. Other shapes keep their full kind, so near and far ones
    // still share a run.
    const bool round = primitive == Primitive::Sphere || primitive == Primitive::Capsule || primitive == Primitive::Cylinder;
    return static_cast<std::uint8_t>(static_cast<int>(primitive) + (coarse && round ? kPrimitiveCount : 0));
}

} // namespace

// Uploads one mesh and records its layout in its own vertex array, which is left bound on return;
// build() unbinds the last one. Indices are 16-bit, so a mesh can address at most 65536 vertices.
void MeshPass::makeMesh(const MeshData& data, Mesh& mesh)
{
    mesh.vertexArray.reset(gl::genVertexArray());
    mesh.vertices.reset(gl::genBuffer());
    mesh.indices.reset(gl::genBuffer());
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    glBindVertexArray(mesh.vertexArray.get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // This binding is stored in the vertex array, so drawRuns() gets the indices just by binding
    // the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 2, offsetof(MeshVertex, uv));
    attribute(3, 2, offsetof(MeshVertex, capsule));
    // Only the enabling and the once-per-instance step are fixed here. The pointers for 4 to 9
    // depend on where a run starts in the instance buffer, so drawRuns() sets them.
    for (GLuint a = 4; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

// Compiles the three shaders, then creates the meshes, the stripes and the shadow map. It returns
// false at the first failure. settings_ has to hold its final shadow map size by now, because the
// depth texture is allocated with it.
bool MeshPass::build(bool es, std::string& error)
{
    if (!sky_.build(kSkyVertex, kSkyFragment, es, error) || !mesh_.build(kMeshVertex.c_str(), kMeshFragment, es, error) ||
        !depth_.build(kDepthVertex.c_str(), kDepthFragment, es, error)) {
        return false;
    }
    // drawSky() reads no attributes, but a core profile context still refuses to draw without a
    // vertex array bound.
    empty_.reset(gl::genVertexArray());
    instanceBuffer_.build();
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const auto primitive = static_cast<Primitive>(p);
        makeMesh(buildPrimitive(primitive), meshes_[static_cast<std::size_t>(p)]);
        // The coarse copy sits kPrimitiveCount places after the full one, the offset meshKind()
        // adds.
        makeMesh(buildPrimitive(primitive, kCoarseSegments), meshes_[static_cast<std::size_t>(p + kPrimitiveCount)]);
    }
    glBindVertexArray(0);
    stripes_.reset(makeStripeTexture());
    // Sampler units are kept by the program, so setting them once is enough; setLightUniforms()
    // binds the textures to the same units, 0 and 1.
    mesh_.use();
    glUniform1i(mesh_.uniform("u_stripes"), 0);
    glUniform1i(mesh_.uniform("u_shadowMap"), 1);
    return buildShadowMap(error);
}

bool MeshPass::buildShadowMap(std::string& error)
{
    // A size of zero or less means no shadows and is not an error. drawShadows() makes the same
    // test, so shadowsDrawn_ stays false and the target is not used.
    if (settings_.shadowMapSize <= 0) {
        return true;
    }
    shadowDepth_.reset(gl::genTexture());
    glBindTexture(GL_TEXTURE_2D, shadowDepth_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, settings_.shadowMapSize, settings_.shadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // sunlight() compares each stored depth itself and blends the outcomes. Linear filtering would
    // instead average depths across an edge into a value that belongs to no surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    shadowTarget_.reset(gl::genFramebuffer());
    GLint previous = 0;
    // The caller may be drawing into a framebuffer other than 0, so the current one is put back
    // afterwards.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowTarget_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_.get(), 0);
    // With no colour attachment, drawing and reading colour are both switched off; some GL
    // versions otherwise report the framebuffer as incomplete. glDrawBuffers is used because
    // OpenGL ES has no glDrawBuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        error = "the shadow map's depth framebuffer is not complete";
        return false;
    }
    return true;
}

Mat4 MeshPass::lightViewProjection(const FrameView& frame) const
{
    const Vec3 toLight = towardsLight(*frame.environment);
    const float radius = settings_.shadowRadius;
    // The map covers a square around the ground ahead of the camera, where the player looks.
    const Vec3 centre = frame.cameraPosition + frame.forward * (0.6f * radius);
    // lookAt() needs an up vector that is not parallel to the view. A light almost straight
    // overhead or below would be parallel to Y, so Z takes its place.
    const Vec3 up = std::fabs(toLight.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    // The eye stands half the shadow depth from the centre towards the light, which puts the
    // centre in the middle of the 0 to shadowDepth range of the projection below. Casters up to
    // half that depth on the light's side of the centre still fit.
    Mat4 view = glm::lookAt(centre + toLight * settings_.shadowDepth * 0.5f, centre, up);
    // Whole texels only, so the shadows' edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(settings_.shadowMapSize);
    const Vec4 origin = view * Vec4(centre, 1.0f);
    view = glm::translate(Mat4(1.0f), Vec3(std::round(origin.x / texel) * texel - origin.x,
                                           std::round(origin.y / texel) * texel - origin.y, 0.0f)) *
           view;
    return glm::ortho(-radius, radius, -radius, radius, 0.0f, settings_.shadowDepth) * view;
}

// Fills the depth map from the light's side. It must run before drawMeshes() in the same frame,
// and it leaves the caller's framebuffer bound again with the viewport set to the frame's size.
void MeshPass::drawShadows(const FrameView& frame, const std::vector<MeshItem>& items, RenderStats& stats)
{
    if (settings_.shadowMapSize <= 0) {
        return;
    }
    // Kept in a member because setLightUniforms() must use the very matrix the map was drawn with.
    lightViewProjection_ = lightViewProjection(frame);
    // A throwaway count: here sortOpaque() also counts items that cast no shadow or lie outside
    // the light's box, which says nothing about what the camera misses.
    RenderStats outside;
    sortOpaque(items, lightViewProjection_, outside, true);
    // Casters whose shadow cannot reach the camera's view are left out too.
    const std::array<Vec4, 6> view = frustumPlanes(frame.viewProjection);
    // Shadows run away from the light, and are followed for half the map's depth.
    const Vec3 reach = -towardsLight(*frame.environment) * (0.5f * settings_.shadowDepth);
    // remove_if keeps the order of what remains, so items of one primitive stay next to each other
    // as sortOpaque() left them.
    opaque_.erase(std::remove_if(opaque_.begin(), opaque_.end(),
                                 [&](std::uint32_t i) { return !castsInto(items[i], view, reach); }),
                  opaque_.end());
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowTarget_.get());
    glViewport(0, 0, settings_.shadowMapSize, settings_.shadowMapSize);
    // glClear leaves depth alone while depth writes are off, and drawMeshes() ends with them off,
    // so they are turned on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Pushes the stored depths a little away from the light, more on steep slopes, so that lit
    // surfaces do not shadow themselves through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection_));
    kinds_.resize(items.size());
    for (const std::uint32_t i : opaque_) {
        // Shadows use the coarse meshes at any distance. This depends on the primitive alone, so
        // the list stays grouped and there is at most one run per primitive.
        kinds_[i] = meshKind(items[i].primitive, true);
    }
    // drawRuns() counts its batches as camera ones. They go through a separate record so that they
    // end up in shadowBatches, and the shadow draw calls stay out of drawCalls.
    RenderStats depthDraws;
    drawRuns(items, opaque_, depthDraws);
    stats.shadowBatches += depthDraws.meshBatches;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(0, 0, frame.width, frame.height);
    shadowsDrawn_ = true;
}

void MeshPass::drawSky(const FrameView& frame, RenderStats& stats)
{
    const Environment& e = *frame.environment;
    Mat4 rotation = frame.view;
    // Dropping the translation keeps the sky centred on the eye, so it turns with the camera but
    // does not shift as the camera moves.
    rotation[3] = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const Mat4 inverse = glm::inverse(frame.projection * rotation);
    // At the far plane behind everything opaque: only the pixels nothing covers are shaded.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth of 1 equals a depth buffer cleared to 1, so a strict less-than test would
    // reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.use();
    glUniformMatrix4fv(sky_.uniform("u_inverseRotation"), 1, GL_FALSE, glm::value_ptr(inverse));
    setVec3(sky_.uniform("u_skyTop"), e.skyTop);
    setVec3(sky_.uniform("u_skyBottom"), e.skyBottom);
    setVec3(sky_.uniform("u_fogColour"), e.fogColour);
    glUniform1f(sky_.uniform("u_fogOn"), e.fogEnd > 0.0f ? 1.0f : 0.0f);
    setVec3(sky_.uniform("u_toLight"), towardsLight(e));
    setVec3(sky_.uniform("u_lightColour"), e.lightColour);
    glBindVertexArray(empty_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// Selects the mesh program and fills in what is the same for the whole frame. The values stay with
// the program, so drawMeshes() can switch to the sky and back without calling this again.
void MeshPass::setLightUniforms(const FrameView& frame)
{
    const Environment& e = *frame.environment;
    mesh_.use();
    glUniformMatrix4fv(mesh_.uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
    setVec3(mesh_.uniform("u_toLight"), towardsLight(e));
    setVec3(mesh_.uniform("u_lightColour"), e.lightColour);
    setVec3(mesh_.uniform("u_ambient"), e.ambient);
    setVec3(mesh_.uniform("u_fogColour"), e.fogColour);
    const Vec2 fog = fogRange(e);
    glUniform2f(mesh_.uniform("u_fog"), fog.x, fog.y);
    setVec3(mesh_.uniform("u_cameraPosition"), frame.cameraPosition);
    setVec3(mesh_.uniform("u_skyTop"), e.skyTop);
    setVec3(mesh_.uniform("u_skyBottom"), e.skyBottom);
    glUniformMatrix4fv(mesh_.uniform("u_lightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection_));
    // When this is 0, sunlight() returns before it samples the map, so an old light matrix or an
    // absent depth texture does no harm.
    glUniform1f(mesh_.uniform("u_shadowOn"), shadowsDrawn_ ? 1.0f : 0.0f);
    // The lower limit of 1 avoids a division by zero when shadows are turned off.
    glUniform1f(mesh_.uniform("u_shadowTexel"), 1.0f / static_cast<float>(std::max(settings_.shadowMapSize, 1)));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_.get());
    // Unit 0 comes last so that it is the active one when this returns.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stripes_.get());
}

// Marks the items to draw in seen_ and lists the opaque ones in opaque_, grouped by primitive with
// a counting sort. Transparent items are marked too, but it is left to drawMeshes() to gather
// them.
void MeshPass::sortOpaque(const std::vector<MeshItem>& items, const Mat4& viewProjection, RenderStats& stats,
                          bool castersOnly)
{
    const std::array<Vec4, 6> planes = frustumPlanes(viewProjection);
    seen_.resize(items.size());
    std::array<std::uint32_t, kPrimitiveCount + 1> start{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MeshItem& item = items[i];
        seen_[i] = item.colour.w > 0.0f && (!castersOnly || item.castsShadow) && visible(item, planes);
        if (!seen_[i]) {
            // Items with no opacity are skipped without counting as culled.
            stats.culledMeshes += item.colour.w > 0.0f ? 1 : 0;
        } else if (item.colour.w >= 0.999f) {
            // Counts are stored one place up, so that the running sum turns them into start
            // positions. For primitives 0, 2, 0 the counts 0, 2, 0, 1 become 0, 2, 2, 3: the two
            // items of primitive 0 fill slots 0 and 1, and the one of primitive 2 takes slot 2.
            ++start[static_cast<std::size_t>(item.primitive) + 1];
        }
    }
    for (int p = 0; p < kPrimitiveCount; ++p) {
        start[static_cast<std::size_t>(p) + 1] += start[static_cast<std::size_t>(p)];
    }
    opaque_.resize(start[kPrimitiveCount]);
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (seen_[i] && items[i].colour.w >= 0.999f) {
            opaque_[start[static_cast<std::size_t>(items[i].primitive)]++] = i;
        }
    }
}

// Draws the camera's view in the order opaque, sky, transparent. On return blending is on, and
// culling and depth writes are off, so a later pass has to set the state it needs.
void MeshPass::drawMeshes(const FrameView& frame, const std::vector<MeshItem>& items, RenderStats& stats)
{
    RenderStats culled;
    sortOpaque(items, frame.viewProjection, culled);
    stats.culledMeshes += culled.culledMeshes;
    transparent_.clear();
    // Both lists are indexed by item and filled just for the seen ones; entries of the others may
    // be left over from an earlier call.
    depths_.resize(items.size());
    kinds_.resize(items.size());
    std::array<float, kMeshKinds> nearest;
    nearest.fill(std::numeric_limits<float>::max());
    // Pixels per metre at unit depth, for how large a mesh shows.
    const float pixels = 0.5f * static_cast<float>(frame.height) * frame.projection[1][1];
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const MeshItem& item = items[i];
        if (!seen_[i]) {
            continue;
        }
        const float depth = glm::dot(item.position - frame.cameraPosition, frame.forward);
        const float radius = 0.5f * glm::length(item.size * item.scale);
        // The radius in pixels is radius * pixels / depth; multiplying through avoids the
        // division. At 935 pixels, a radius of 0.5 at depth 50 shows as about 9.4. Requiring depth
        // > radius keeps the full mesh when the camera is close to or inside the sphere.
        const bool small = depth > radius && radius * pixels < kCoarseRadius * depth;
        kinds_[i] = meshKind(item.primitive, small);
        depths_[i] = depth;
        if (item.colour.w < 0.999f) {
            transparent_.push_back(i);
        } else {
            // By the far side of the bounding sphere, so that wide ground and water come last.
            depths_[i] += radius;
            float& n = nearest[kinds_[i]];
            n = std::min(n, depths_[i]);
        }
    }
    // Near to far, one run per mesh with the mesh of the nearest item first, so that the depth
    // test rejects hidden pixels before they are shaded.
    std::sort(opaque_.begin(), opaque_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::size_t pa = kinds_[a];
        const std::size_t pb = kinds_[b];
        if (pa != pb) {
            // The tie-break on the kind matters: if two kinds with equal nearest depths compared
            // as equal, their items could interleave and split into many small runs.
            return nearest[pa] != nearest[pb] ? nearest[pa] < nearest[pb] : pa < pb;
        }
        return depths_[a] < depths_[b];
    });
    // Blending needs far to near across all kinds, so here a run forms only where neighbours
    // happen to share a mesh.
    std::sort(transparent_.begin(), transparent_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return depths_[a] > depths_[b]; });

    setLightUniforms(frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The reverse of GL's default, so the mesh data must wind its outer faces clockwise as seen on
    // screen; otherwise culling would remove the wrong side.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawRuns(items, opaque_, stats);
    // After the opaque items, so that hidden sky is not shaded, and before the transparent ones,
    // which have to blend over it.
    drawSky(frame, stats);

    // drawSky() switched the program and turned off culling and blending, so these are set again.
    mesh_.use();
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth writes a transparent item cannot hide another that is drawn after it.
    glDepthMask(GL_FALSE);
    drawRuns(items, transparent_, stats);
    glDisable(GL_CULL_FACE);
    // A frame that skips drawShadows() is then lit without shadows instead of reading the old map.
    shadowsDrawn_ = false;
}

// Packs the items in draw order, so that each run is one unbroken stretch of the buffer. Each call
// replaces the previous contents, so a list must be drawn before the next one is uploaded.
void MeshPass::uploadInstances(const std::vector<MeshItem>& items, const std::vector<std::uint32_t>& order)
{
    instances_.resize(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const MeshItem& item = items[order[k]];
        const Vec3 scale = item.size * item.scale;
        // The shader's rotate() holds for unit quaternions only; another length would distort the
        // mesh.
        const Quat q = glm::normalize(item.rotation);
        instances_[k] = Instance{{item.position.x, item.position.y, item.position.z},
                                 {scale.x, scale.y, scale.z},
                                 {q.x, q.y, q.z, q.w},
                                 {item.colour.x, item.colour.y, item.colour.z, item.colour.w},
                                 {item.textureScale.x, item.textureScale.y, item.textureOffset.x, item.textureOffset.y},
                                 item.stripes ? 1.0f : 0.0f};
    }
    instanceBuffer_.upload(instances_.data(), instances_.size() * sizeof(Instance));
}

// Draws `order` as runs of neighbours with the same kind, so the caller's sorting decides how many
// draws there are. kinds_ must be filled for each listed item. The program and render state are
// the caller's.
void MeshPass::drawRuns(const std::vector<MeshItem>& items, const std::vector<std::uint32_t>& order,
                        RenderStats& stats)
{
    if (order.empty()) {
        return;
    }
    uploadInstances(items, order);
    std::size_t begin = 0;
    while (begin < order.size()) {
        const std::uint8_t kind = kinds_[order[begin]];
        std::size_t end = begin + 1;
        // Kinds 3, 3, 5 give two draws: two instances from index 0, then one from index 2.
        while (end < order.size() && kinds_[order[end]] == kind) {
            ++end;
        }
        const Mesh& mesh = meshes_[kind];
        glBindVertexArray(mesh.vertexArray.get());
        // Shifting the pointers to the run's first instance does the work of a base-instance draw,
        // which OpenGL ES 3.0 lacks.
        const std::size_t base = begin * sizeof(Instance);
        const auto attribute = [base](GLuint index, GLint size, std::size_t offset) {
            // The pointer takes the buffer bound to GL_ARRAY_BUFFER, which binding a vertex array
            // does not change, so no other buffer may be bound there between the upload and this
            // call.
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(base + offset));
        };
        attribute(4, 3, offsetof(Instance, position));
        attribute(5, 3, offsetof(Instance, scale));
        attribute(6, 4, offsetof(Instance, rotation));
        attribute(7, 4, offsetof(Instance, colour));
        attribute(8, 4, offsetof(Instance, uv));
        attribute(9, 1, offsetof(Instance, textured));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(end - begin));
        ++stats.drawCalls;
        ++stats.meshBatches;
        begin = end;
    }
    glBindVertexArray(0);
}

} // namespace eng::gfx
