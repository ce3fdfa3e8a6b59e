/*
 * Exercises opening, resizing and reading back GPU contexts in offscreen and window mode, together
 * with the error text given when opening fails. The offscreen cases start from offscreen(), which
 * adapts the default settings, while the window cases steer SDL through ScopedEnv. Where a test
 * needs a working context and the machine has none, it skips itself with the reported error
 * instead of failing. Drawn frames follow one order: open, beginFrame, any rendering, endFrame,
 * then readPixels.
 */
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>

namespace eng::gfx {
namespace {

// Sets an environment variable (or clears it, for nothing) until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        // A later setenv may invalidate the pointer getenv returned, so the old value is copied
        // into a string before set() runs.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    // An empty old_ unsets the variable again, so one that was absent before does not linger as an
    // empty string.
    ~ScopedEnv() { set(old_); }
    // A copy would restore the variable a second time, perhaps while the first object's scope
    // still relies on it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value) {
            // The final 1 lets setenv replace a value that is already there.
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // Holds the caller's pointer, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

ContextSettings offscreen(GlApi api, int width = 64, int height = 48)
{
    ContextSettings s = defaultContextSettings();
    s.mode = ContextMode::Offscreen;
    s.api = api;
    s.width = width;
    s.height = height;
    return s;
}

TEST(GpuContext, OffscreenOpensWithoutADisplayForBothApis)
{
    // The context belongs to the loop body, so the desktop one is destroyed before the ES one is
    // opened.
    for (const GlApi api : {GlApi::Desktop, GlApi::Es}) {
        std::string error;
        const std::unique_ptr<GpuContext> context = GpuContext::open(offscreen(api), error);
        if (!context) {
            GTEST_SKIP() << "no offscreen context here: " << error;
        }
        const GlInfo info = context->info();
        EXPECT_FALSE(info.renderer.empty());
        EXPECT_EQ(glRendererString(), info.renderer);
        EXPECT_EQ(info.es, api == GlApi::Es) << info.version;
        EXPECT_EQ(context->mode(), ContextMode::Offscreen);
        EXPECT_EQ(context->window(), nullptr);
        EXPECT_EQ(context->width(), 64);
        EXPECT_EQ(context->height(), 48);
    }
}

TEST(GpuContext, OffscreenFramesChangeSizeAndRefuseImpossibleOnes)
{
    std::string error;
    const std::unique_ptr<GpuContext> context = GpuContext::open(offscreen(GlApi::Desktop), error);
    if (!context) {
        GTEST_SKIP() << "no offscreen context here: " << error;
    }
    ASSERT_TRUE(context->setOffscreenSize(33, 17, error)) << error;
    ASSERT_TRUE(context->beginFrame());
    context->endFrame();
    const Image frame = context->readPixels();
    EXPECT_EQ(frame.width, 33);
    EXPECT_EQ(frame.height, 17);
    // Four bytes per pixel with no row padding: 33 * 17 * 4 = 2244.
    EXPECT_EQ(frame.rgba.size(), 33u * 17u * 4u);
    // A zero width, a negative height and a width of 1048576 pixels. The error is cleared before
    // each try, so text found afterwards must come from that refusal.
    for (const auto& [w, h] : {std::pair{0, 10}, {10, -1}, {1 << 20, 4}}) {
        error.clear();
        EXPECT_FALSE(context->setOffscreenSize(w, h, error)) << w << "x" << h;
        EXPECT_FALSE(error.empty());
    }
}

TEST(GpuContext, ImpossibleOffscreenSizeFailsToOpenWithAReason)
{
    std::string error;
    EXPECT_EQ(GpuContext::open(offscreen(GlApi::Desktop, 0, 0), error), nullptr);
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

TEST(GpuContext, WindowWithAnUnknownVideoDriverFailsWithTheReason)
{
    const ScopedEnv driver("SDL_VIDEODRIVER", "no_such_driver");
    ContextSettings settings = defaultContextSettings();
    std::string error;
    EXPECT_EQ(GpuContext::open(settings, error), nullptr);
    EXPECT_NE(error.find("window"), std::string::npos) << error;
    EXPECT_NE(error.find("no_such_driver"), std::string::npos) << error;
}

TEST(GpuContext, WindowWithoutADisplayRefusesToDrawNowhere)
{
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
        GTEST_SKIP() << "a display is available";
    }
    // Clears a driver chosen outside the test, which could otherwise open a window without any
    // display.
    const ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    std::string error;
    EXPECT_EQ(GpuContext::open(defaultContextSettings(), error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

TEST(GpuContext, WindowRunsOnSdlsOffscreenDriverWhenAskedTo)
{
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    ContextSettings settings = defaultContextSettings();
    settings.width = 80;
    settings.height = 60;
    std::string error;
    const std::unique_ptr<GpuContext> context = GpuContext::open(settings, error);
    if (!context) {
        GTEST_SKIP() << "SDL's offscreen driver has no OpenGL here: " << error;
    }
    ASSERT_NE(context->window(), nullptr);
    EXPECT_EQ(context->mode(), ContextMode::Window);
    // A window context must turn down an offscreen size, and the checks below still find it at 80
    // by 60.
    EXPECT_FALSE(context->setOffscreenSize(10, 10, error));
    // Created after the context and therefore destroyed before it, as locals go in reverse order.
    const std::unique_ptr<Renderer> renderer = Renderer::create(defaultRendererSettings(), error);
    ASSERT_NE(renderer, nullptr) << error;
    ASSERT_TRUE(context->beginFrame());
    EXPECT_EQ(context->width(), 80);
    EXPECT_EQ(context->height(), 60);
    DrawList list;
    UiRect r;
    r.rect = {0, 0, 40, 60};
    r.colour = {0.0f, 1.0f, 0.0f, 1.0f};
    list.ui.push_back(r);
    renderer->render(list, context->width(), context->height());
    context->endFrame();
    const Image frame = context->readPixels();
    ASSERT_EQ(frame.width, 80);
    EXPECT_EQ(frame.rgba[1], 255) << "green on the left";
    // Byte 79 * 4 + 1 = 317 is the green of the last pixel in the first row, beyond the rect that
    // covers columns 0 to 39.
    EXPECT_NE(frame.rgba[(79) * 4 + 1], 255);
}

TEST(GpuContext, RendererWithAMissingFontFailsWithTheReason)
{
    std::string error;
    const std::unique_ptr<GpuContext> context = GpuContext::open(offscreen(GlApi::Desktop), error);
    if (!context) {
        GTEST_SKIP() << "no offscreen context here: " << error;
    }
    RendererSettings settings = defaultRendererSettings();
    settings.boldFont = "/nonexistent/Bold.ttf";
    EXPECT_EQ(Renderer::create(settings, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/Bold.ttf"), std::string::npos) << error;
}

} // namespace
} // namespace eng::gfx
