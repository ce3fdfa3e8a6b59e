#pragma once
#include "engine/render/FrameTarget.h"
#include "engine/render/GlInfo.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace eng::gfx {

enum class ContextMode : std::uint8_t {
    Window,    // an SDL2 window, or the page's canvas in the browser
    Offscreen, // EGL with no display (the browser: a frame never shown); frames are only read back
};

enum class GlApi : std::uint8_t {
    Desktop, // OpenGL 3.3 core profile
    Es,      // OpenGL ES 3.0, the level of WebGL2
};

struct ContextSettings {
    ContextMode mode;
    GlApi api;
    std::string title; // window caption
    int width;         // window size in screen units, or the offscreen frame in pixels
    int height;
    bool resizable;
    bool vsync;
    int samples;         // multisampling of the frame; 1 turns it off
    int softwareSamples; // the same when the processor draws (software GL), where every sample costs
};

ContextSettings defaultContextSettings();

// An OpenGL context and the framebuffer each frame is drawn into. Destroy renderers that use it
// first.
class GpuContext {
public:
    // Opens a context, or returns null with the reason in `error`.
    static std::unique_ptr<GpuContext> open(const ContextSettings& settings, std::string& error);
    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    ContextMode mode() const { return mode_; }
    SDL_Window* window() const; // null in the browser
    void makeCurrent() const;
    GlInfo info() const;

    // Size of the frame in pixels: the window's drawable size (after beginFrame) or the offscreen size.
    int width() const { return target_.width(); }
    int height() const { return target_.height(); }
    // Offscreen frames change size only through this; windows follow their own size.
    bool setOffscreenSize(int width, int height, std::string& error);

    // Binds the frame's framebuffer at the window's current size; false when there is nothing to
    // draw into (a minimised window). Then draw with Renderer::render(list, width(), height()).
    bool beginFrame();
    // Resolves the frame and, in window mode, shows it.
    void endFrame();

    // The last ended frame, RGBA8 rows from top to bottom.
    Image readPixels() const;
    // The last ended frame shrunk by `scale` (0 ... 1), for screen captures.
    Image captureScaled(float scale) const;

private:
    struct Platform;
    explicit GpuContext(ContextMode mode);
    bool openWindow(const ContextSettings& settings, std::string& error);
    bool openOffscreen(const ContextSettings& settings, std::string& error);
    void present() const;
    // The platform's side: the window's size in pixels (false: no window) and showing the frame.
    bool drawableSize(int& width, int& height) const;
    void swap() const;

    ContextMode mode_;
    int samples_ = 1;
    std::unique_ptr<Platform> platform_;
    FrameTarget target_;
};

} // namespace eng::gfx
