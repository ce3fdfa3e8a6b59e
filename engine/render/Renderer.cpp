/*
 * Draws a whole frame through OpenGL by running several passes in a fixed order over one DrawList.
 * create loads both fonts and builds the passes, and hands out a renderer only if all of that
 * worked, so the other methods use the fonts without checking them. render works out the camera's
 * matrices and axes once, in a FrameView that it gives to each pass along with one shared set of
 * statistics.
 */
#include "engine/render/Renderer.h"

#include "engine/render/EffectPass.h"
#include "engine/render/Font.h"
#include "engine/render/FrameView.h"
#include "engine/render/GlInfo.h"
#include "engine/render/LabelPass.h"
#include "engine/render/MeshPass.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UiPass.h"

namespace eng::gfx {

struct Renderer::Passes {
    explicit Passes(const ShadowSettings& shadows) : meshes(shadows) {}
    int labelPixelSize = 64;
    std::unique_ptr<Font> regular;
    std::unique_ptr<Font> bold;
    TextureCache textures;
    MeshPass meshes;
    EffectPass effects;
    LabelPass labels;
    UiPass ui;
};

RendererSettings defaultRendererSettings()
{
    RendererSettings s;
    s.regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    s.boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    s.labelPixelSize = 64;
    s.shadows = defaultShadowSettings();
    return s;
}

Renderer::Renderer(const ShadowSettings& shadows) : passes_(std::make_unique<Passes>(shadows)) {}

// Defaulted here, where Passes is a complete type, as destroying the unique_ptr requires.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(const RendererSettings& settings, std::string& error)
{
    // The constructor is private, so make_unique can't reach it. An early return below frees
    // whatever was built so far.
    std::unique_ptr<Renderer> renderer(new Renderer(settings.shadows));
    Passes& p = *renderer->passes_;
    p.regular = Font::load(settings.regularFont, error);
    if (!p.regular) {
        return nullptr;
    }
    p.bold = Font::load(settings.boldFont, error);
    if (!p.bold) {
        return nullptr;
    }
    p.labelPixelSize = settings.labelPixelSize;
    const bool es = glInfo().es;
    // The first failure ends the chain, so no later pass runs and replaces its error.
    if (!p.meshes.build(es, error) || !p.effects.build(es, error) || !p.labels.build(es, error) || !p.ui.build(es, error)) {
        return nullptr;
    }
    return renderer;
}

void Renderer::render(const DrawList& list, int width, int height)
{
    stats_ = RenderStats{};
    // The counts are cleared before this test, so a frame without area reports zeros. Going on
    // with a height of 0 would divide by zero for the aspect ratio.
    if (width <= 0 || height <= 0) {
        return;
    }
    Passes& p = *passes_;
    FrameView frame;
    frame.width = width;
    frame.height = height;
    frame.environment = &list.environment;
    frame.view = viewMatrix(list.camera);
    frame.projection = projectionMatrix(list.camera, static_cast<float>(width) / static_cast<float>(height));
    frame.viewProjection = frame.projection * frame.view;
    frame.cameraPosition = list.camera.position;
    const Quat q = glm::normalize(list.camera.rotation);
    frame.right = q * axis::right;
    frame.up = q * axis::up;
    frame.forward = q * axis::forward;

    // The scissor test and the write masks also limit glClear, so a setting left over from earlier
    // drawing could keep old pixels or depths in the new frame.
    glDisable(GL_SCISSOR_TEST);
    p.meshes.drawShadows(frame, list.meshes, stats_);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Vec3& clear = list.environment.skyBottom;
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Order matters from here on: the interface comes last so that it lies over the world.
    p.meshes.drawMeshes(frame, list.meshes, stats_);
    p.labels.draw(frame, list.labels, *p.regular, *p.bold, p.labelPixelSize, p.textures, stats_);
    p.effects.drawParticles(frame, list.particles, stats_);
    p.effects.drawFlares(frame, list.camera, list.flares, stats_);
    p.ui.draw(frame, list.ui, *p.regular, *p.bold, p.textures, stats_);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
}

float Renderer::measureText(std::string_view text, float fontSize, bool bold) const
{
    return (bold ? passes_->bold : passes_->regular)->measure(text, fontSize);
}

float Renderer::lineHeight(float fontSize, bool bold) const
{
    return (bold ? passes_->bold : passes_->regular)->lineHeight(fontSize);
}

Font& Renderer::font(bool bold) { return bold ? *passes_->bold : *passes_->regular; }

void Renderer::forgetTexture(const std::string& id) { passes_->textures.forget(id); }

} // namespace eng::gfx
