#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShadowSettings.h"

#include <memory>
#include <string>
#include <string_view>

namespace eng::gfx {

class Font;

struct RendererSettings {
    std::string regularFont; // TrueType files
    std::string boldFont;
    int labelPixelSize; // glyph size world labels are baked at
    ShadowSettings shadows;
};

RendererSettings defaultRendererSettings();

// Draws draw lists with the OpenGL context that is current when it is made.
class Renderer {
public:
    // Builds shaders, meshes and fonts, or returns null with the reason in `error`.
    static std::unique_ptr<Renderer> create(const RendererSettings& settings, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws a frame of `width` x `height` pixels into the bound framebuffer.
    void render(const DrawList& list, int width, int height);
    const RenderStats& stats() const { return stats_; }

    // Width in pixels of the widest line of UTF-8 text at a font size (pixels per em), as UiText draws it.
    float measureText(std::string_view text, float fontSize, bool bold = false) const;
    // Distance between the baselines of two lines.
    float lineHeight(float fontSize, bool bold = false) const;
    // The face UiText uses, for layout code that needs more than widths.
    Font& font(bool bold);
    // Drops the cached texture of a sprite id so that its next pixels are uploaded.
    void forgetTexture(const std::string& id);

private:
    struct Passes;
    explicit Renderer(const ShadowSettings& shadows);

    std::unique_ptr<Passes> passes_;
    RenderStats stats_;
};

} // namespace eng::gfx
