#include "engine/render/MeshPass.h"

#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace eng::gfx {
namespace {

const char* const kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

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
    float sun = max(dot(dir, u_toLight), 0.0);
    colour += u_lightColour * (pow(sun, 600.0) * 0.9 + pow(sun, 24.0) * 0.12) * smoothstep(-0.02, 0.04, h);
    colour = mix(colour, u_fogColour, u_fogOn * (1.0 - smoothstep(-0.12, 0.0, h)));
    o_colour = vec4(colour, 1.0);
}
)";

const char* const kMeshVertex = R"(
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
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_colour;
out float v_textured;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    // Capsule ends keep a round radius; the straight middle takes up the rest of the height.
    float radius = 0.5 * min(abs(i_scale.x), abs(i_scale.z));
    float height = mix(i_scale.y, 2.0 * radius, a_capsule.x);
    float reach = max(0.5 * i_scale.y - radius, 0.0);
    vec3 local = vec3(a_position.x * i_scale.x, a_position.y * height + a_capsule.y * reach, a_position.z * i_scale.z);
    vec3 stretch = max(abs(vec3(i_scale.x, height, i_scale.z)), vec3(1e-5));
    v_normal = rotate(i_rotation, normalize(a_normal / stretch));
    v_world = i_position + rotate(i_rotation, local);
    v_uv = a_uv * i_uv.xy + i_uv.zw;
    v_colour = i_colour;
    v_textured = i_textured;
    gl_Position = u_viewProjection * vec4(v_world, 1.0);
}
)";

const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_colour;
in float v_textured;
uniform sampler2D u_stripes;
uniform vec3 u_toLight;
uniform vec3 u_lightColour;
uniform vec3 u_ambient;
uniform vec3 u_fogColour;
uniform vec2 u_fog;
uniform vec3 u_cameraPosition;
layout(location = 0) out vec4 o_colour;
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
    vec3 ambient = u_ambient * (0.85 + 0.15 * n.y);
    float specular = pow(max(dot(n, normalize(u_toLight + e)), 0.0), 48.0) * 0.3 * step(0.0, diffuse);
    float rim = pow(1.0 - max(dot(n, e), 0.0), 4.0) * 0.2;
    vec3 lit = albedo.rgb * (ambient + u_lightColour * diffuse) + u_lightColour * specular + u_ambient * rim;
    float fog = u_fog.y > 0.0 ? smoothstep(u_fog.x, u_fog.y, dist) : 0.0;
    o_colour = vec4(mix(lit, u_fogColour, fog), albedo.a);
}
)";

// One bright and one darker band per repeat across v, with soft edges.
GLuint makeStripeTexture()
{
    constexpr int kSize = 64;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / kSize;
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

Vec3 towardsLight(const Environment& e)
{
    const float length = glm::length(e.lightDirection);
    return length > 1e-6f ? -e.lightDirection / length : Vec3(0.0f, 1.0f, 0.0f);
}

} // namespace

bool MeshPass::build(bool es, std::string& error)
{
    if (!sky_.build(kSkyVertex, kSkyFragment, es, error) || !mesh_.build(kMeshVertex, kMeshFragment, es, error)) {
        return false;
    }
    empty_.reset(gl::genVertexArray());
    instanceBuffer_.build();
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const MeshData data = buildPrimitive(static_cast<Primitive>(p));
        Mesh& mesh = meshes_[static_cast<std::size_t>(p)];
        mesh.vertexArray.reset(gl::genVertexArray());
        mesh.vertices.reset(gl::genBuffer());
        mesh.indices.reset(gl::genBuffer());
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        glBindVertexArray(mesh.vertexArray.get());
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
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
        for (GLuint a = 4; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
    stripes_.reset(makeStripeTexture());
    mesh_.use();
    glUniform1i(mesh_.uniform("u_stripes"), 0);
    return true;
}

void MeshPass::drawSky(const FrameView& frame, RenderStats& stats)
{
    const Environment& e = *frame.environment;
    Mat4 rotation = frame.view;
    rotation[3] = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const Mat4 inverse = glm::inverse(frame.projection * rotation);
    glDisable(GL_DEPTH_TEST);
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
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stripes_.get());
}

void MeshPass::drawMeshes(const FrameView& frame, const std::vector<MeshItem>& items, RenderStats& stats)
{
    std::array<std::uint32_t, kPrimitiveCount + 1> start{};
    transparent_.clear();
    for (const MeshItem& item : items) {
        if (item.colour.w >= 0.999f) {
            ++start[static_cast<std::size_t>(item.primitive) + 1];
        }
    }
    for (int p = 0; p < kPrimitiveCount; ++p) {
        start[static_cast<std::size_t>(p) + 1] += start[static_cast<std::size_t>(p)];
    }
    opaque_.resize(start[kPrimitiveCount]);
    depths_.resize(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const MeshItem& item = items[i];
        if (item.colour.w >= 0.999f) {
            opaque_[start[static_cast<std::size_t>(item.primitive)]++] = i;
        } else if (item.colour.w > 0.0f) {
            depths_[i] = glm::dot(item.position - frame.cameraPosition, frame.forward);
            transparent_.push_back(i);
        }
    }
    std::sort(transparent_.begin(), transparent_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return depths_[a] > depths_[b]; });

    setLightUniforms(frame);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawRuns(items, opaque_, stats);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawRuns(items, transparent_, stats);
    glDisable(GL_CULL_FACE);
}

void MeshPass::uploadInstances(const std::vector<MeshItem>& items, const std::vector<std::uint32_t>& order)
{
    instances_.resize(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const MeshItem& item = items[order[k]];
        const Vec3 scale = item.size * item.scale;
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

void MeshPass::drawRuns(const std::vector<MeshItem>& items, const std::vector<std::uint32_t>& order,
                        RenderStats& stats)
{
    if (order.empty()) {
        return;
    }
    uploadInstances(items, order);
    std::size_t begin = 0;
    while (begin < order.size()) {
        const Primitive primitive = items[order[begin]].primitive;
        std::size_t end = begin + 1;
        while (end < order.size() && items[order[end]].primitive == primitive) {
            ++end;
        }
        const Mesh& mesh = meshes_[static_cast<std::size_t>(primitive)];
        glBindVertexArray(mesh.vertexArray.get());
        const std::size_t base = begin * sizeof(Instance);
        const auto attribute = [base](GLuint index, GLint size, std::size_t offset) {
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
