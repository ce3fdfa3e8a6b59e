/*
 * Draws particles and flares as instanced quads with one shared shader. Each draw function fills
 * instances_ and sets the uniforms and blend state, then draw() uploads and issues the batch.
 * Uniforms keep their values between calls, so both functions set the switches u_screenSpace,
 * u_glow and u_additive themselves. The depth and blend state they set is still in force when they
 * return.
 */
#include "engine/render/EffectPass.h"

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

namespace eng::gfx {
namespace {

// i_centre.w is the full size, in world units or in pixels depending on u_screenSpace. The screen
// branch flips y because pixel rows run downwards, and fog there is zero. In the world branch fog
// is measured from the quad's centre, so one particle has an even fog value.
const char* const kVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_centre;
layout(location = 2) in vec4 i_colour;
uniform mat4 u_viewProjection;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec2 u_viewport;
uniform float u_screenSpace;
uniform vec3 u_cameraPosition;
uniform vec2 u_fog;
out vec2 v_corner;
out vec4 v_colour;
out float v_fog;
void main() {
    v_corner = a_corner * 2.0 - 1.0;
    v_colour = i_colour;
    float half_size = 0.5 * i_centre.w;
    if (u_screenSpace > 0.5) {
        vec2 p = i_centre.xy + v_corner * half_size;
        gl_Position = vec4(p.x / u_viewport.x * 2.0 - 1.0, 1.0 - p.y / u_viewport.y * 2.0, 0.0, 1.0);
        v_fog = 0.0;
    } else {
        vec3 p = i_centre.xyz + (u_right * v_corner.x + u_up * v_corner.y) * half_size;
        gl_Position = u_viewProjection * vec4(p, 1.0);
        float dist = distance(i_centre.xyz, u_cameraPosition);
        v_fog = u_fog.y > 0.0 ? smoothstep(u_fog.x, u_fog.y, dist) : 0.0;
    }
}
)";

// A particle is solid up to half its radius and fades to nothing at the rim: r = 0.75 gives 0.5. A
// flare adds a core, a halo and a thin horizontal streak, which sum to 1.85 at the centre and are
// clamped to 1. Fog fades additive quads out through alpha, since blending them towards the fog
// colour would add light; others take on that colour.
const char* const kFragment = R"(
in vec2 v_corner;
in vec4 v_colour;
in float v_fog;
uniform float u_glow;
uniform float u_additive;
uniform vec3 u_fogColour;
layout(location = 0) out vec4 o_colour;
void main() {
    float r = length(v_corner);
    float shape;
    if (u_glow > 0.5) {
        float halo = pow(max(1.0 - r, 0.0), 2.0);
        float streak = max(1.0 - abs(v_corner.y) * 18.0, 0.0) * halo;
        shape = exp(-r * r * 16.0) + halo * 0.35 + streak * 0.5;
    } else {
        shape = 1.0 - smoothstep(0.5, 1.0, r);
    }
    vec4 c = vec4(v_colour.rgb, v_colour.w * clamp(shape, 0.0, 1.0));
    if (u_additive > 0.5) {
        c.a *= 1.0 - v_fog;
    } else {
        c.rgb = mix(c.rgb, u_fogColour, v_fog);
    }
    if (c.a < 0.002) {
        discard;
    }
    o_colour = c;
}
)";

} // namespace

bool EffectPass::build(bool es, std::string& error)
{
    if (!shader_.build(kVertex, kFragment, es, error)) {
        return false;
    }
    // Locations 1 and 2, four floats each, must match i_centre and i_colour in the vertex shader
    // and the layout of Instance.
    quad_.build(sizeof(Instance), {{1, 4, offsetof(Instance, centre)}, {2, 4, offsetof(Instance, colour)}});
    return true;
}

void EffectPass::draw(RenderStats& stats)
{
    // An empty batch is neither uploaded nor counted as a draw call.
    if (instances_.empty()) {
        return;
    }
    quad_.upload(instances_.data(), instances_.size() * sizeof(Instance));
    quad_.draw(instances_.size());
    ++stats.drawCalls;
}

void EffectPass::drawParticles(const FrameView& frame, const std::vector<Particle>& particles, RenderStats& stats)
{
    if (particles.empty()) {
        return;
    }
    const Environment& e = *frame.environment;
    // glUniform calls act on the program in use, so this has to come first.
    shader_.use();
    glUniformMatrix4fv(shader_.uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
    glUniform3f(shader_.uniform("u_right"), frame.right.x, frame.right.y, frame.right.z);
    glUniform3f(shader_.uniform("u_up"), frame.up.x, frame.up.y, frame.up.z);
    glUniform1f(shader_.uniform("u_screenSpace"), 0.0f);
    glUniform3f(shader_.uniform("u_cameraPosition"), frame.cameraPosition.x, frame.cameraPosition.y, frame.cameraPosition.z);
    const Vec2 fog = fogRange(e);
    glUniform2f(shader_.uniform("u_fog"), fog.x, fog.y);
    glUniform3f(shader_.uniform("u_fogColour"), e.fogColour.x, e.fogColour.y, e.fogColour.z);
    glUniform1f(shader_.uniform("u_glow"), 0.0f);
    glEnable(GL_DEPTH_TEST);
    // Particles are tested against the scene's depth but don't write their own, or their
    // transparent rims would cut holes in quads drawn later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);

    order_.clear();
    depths_.resize(particles.size());
    for (std::uint32_t i = 0; i < particles.size(); ++i) {
        if (particles[i].blend == Blend::Alpha) {
            // Depth along the view direction, not straight distance. Entries of additive particles
            // are left unset; the sort reads only the indices in order_.
            depths_[i] = glm::dot(particles[i].position - frame.cameraPosition, frame.forward);
            order_.push_back(i);
        }
    }
    // Alpha blending depends on order, so the farthest goes first. Sorting indices leaves the
    // caller's list as it was.
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) { return depths_[a] > depths_[b]; });
    const auto instance = [](const Particle& p) {
        return Instance{{p.position.x, p.position.y, p.position.z, p.size}, {p.colour.x, p.colour.y, p.colour.z, p.colour.w}};
    };
    instances_.clear();
    for (const std::uint32_t i : order_) {
        instances_.push_back(instance(particles[i]));
    }
    glUniform1f(shader_.uniform("u_additive"), 0.0f);
    // The separate alpha factors accumulate coverage: 0.5 over 0.5 gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw(stats);

    // Adding light gives the same sum in either order, so these need no sorting.
    instances_.clear();
    for (const Particle& p : particles) {
        if (p.blend == Blend::Additive) {
            instances_.push_back(instance(p));
        }
    }
    glUniform1f(shader_.uniform("u_additive"), 1.0f);
    // GL_ZERO, GL_ONE leaves the target's alpha as it was; only colour is added.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    draw(stats);
}

void EffectPass::drawFlares(const FrameView& frame, const Camera& camera, const std::vector<Flare>& flares,
                            RenderStats& stats)
{
    instances_.clear();
    for (const Flare& f : flares) {
        const std::optional<Vec2> at = worldToScreen(camera, f.position, frame.width, frame.height);
        const float reach = f.size * 0.5f;
        // A flare is dropped when its point is behind the camera or its whole quad is off the
        // frame. With size 160, a centre at x = -70 is kept and one at -90 is not.
        if (!at || at->x < -reach || at->y < -reach || at->x > static_cast<float>(frame.width) + reach ||
            at->y > static_cast<float>(frame.height) + reach) {
            continue;
        }
        instances_.push_back(Instance{{at->x, at->y, 0.0f, f.size}, {f.colour.x, f.colour.y, f.colour.z, f.colour.w}});
    }
    if (instances_.empty()) {
        return;
    }
    shader_.use();
    glUniform1f(shader_.uniform("u_screenSpace"), 1.0f);
    glUniform2f(shader_.uniform("u_viewport"), static_cast<float>(frame.width), static_cast<float>(frame.height));
    glUniform1f(shader_.uniform("u_glow"), 1.0f);
    glUniform1f(shader_.uniform("u_additive"), 1.0f);
    // Flares lie over the picture, so scene depth must not hide them.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    draw(stats);
}

} // namespace eng::gfx
