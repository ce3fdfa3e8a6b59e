/*
 * Opens an OpenGL context, through SDL with a window or through EGL without one, and keeps its
 * handles in Platform. Each opener stores a handle as soon as it has it, so a failure halfway can
 * simply return and leave the release to Platform's destructor. Later calls look at which handles
 * are set to choose between SDL and EGL.
 */
#include "engine/render/GpuContext.h"

#include "engine/render/Gl.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <cstdio>
#include <cstring>

namespace eng::gfx {
namespace {

// eglGetError reports on the thread's latest EGL call and then clears the error, so this must run
// before any further EGL call.
std::string eglErrorText(const char* call)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(call) + " failed (EGL error " + code + ")";
}

// Looks for a whole word in a space-separated list. A plain strstr would also accept a longer
// name: searching "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image" passes over the first hit,
// which is followed by '_', and accepts the second. A null list counts as empty.
bool hasExtension(const char* list, const char* name)
{
    if (list == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) {
            return true;
        }
    }
    return false;
}

const char* apiName(GlApi api) { return api == GlApi::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

} // namespace

// One opener fills either the SDL handles or the EGL ones; the rest keep their null values, which
// tell the destructor and makeCurrent() what to leave alone.
struct GpuContext::Platform {
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool sdlVideo = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext eglContext = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;

    // Releases in reverse order of creation: the GL context before its window, and the window
    // before the video subsystem.
    ~Platform()
    {
        if (glContext != nullptr) {
            SDL_GL_DeleteContext(glContext);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (sdlVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        // The display itself stays initialised for the life of the process: terminating it
        // unloads the driver, which the next context would have to load again.
        if (display != EGL_NO_DISPLAY) {
            // EGL puts off destroying a context or surface while it is current, so both are
            // released from the thread first.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (surface != EGL_NO_SURFACE) {
                eglDestroySurface(display, surface);
            }
            if (eglContext != EGL_NO_CONTEXT) {
                eglDestroyContext(display, eglContext);
            }
        }
    }
};

GpuContext::GpuContext(ContextMode mode) : mode_(mode), platform_(std::make_unique<Platform>()) {}

// target_ is declared after platform_ and so is destroyed before it, while the context still
// exists. Making the context current here sends those GL deletions to the right one, even if
// another context was in use.
GpuContext::~GpuContext() { makeCurrent(); }

bool GpuContext::openWindow(const ContextSettings& settings, std::string& error)
{
    Platform& p = *platform_;
    const std::string prefix = std::string("cannot open a window with ") + apiName(settings.api) + ": ";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = prefix + SDL_GetError();
        return false;
    }
    // Set only once the subsystem has started, so that the destructor's quit pairs with a
    // successful init.
    p.sdlVideo = true;
    // SDL falls back to drawing nowhere when there is no display; only take that when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // The hint may list several drivers, hence the substring search. With the hint unset or "x11",
    // ending up on "offscreen" is an error; with the hint "offscreen" it is accepted.
    if (invisible && (requested == nullptr || std::strstr(requested, driver) == nullptr)) {
        error = prefix + "no display (SDL picked its '" + driver +
                "' video driver); use offscreen mode, or set SDL_VIDEODRIVER=offscreen to run the window without one";
        return false;
    }
    // SDL keeps attributes from one window to the next, so earlier ones are cleared. The new ones
    // must be set before SDL_CreateWindow, which uses them to choose the pixel format.
    SDL_GL_ResetAttributes();
    if (settings.api == GlApi::Es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Frames are drawn into a framebuffer object and copied to the window, which needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // With high DPI allowed the window can have more pixels than its size in screen units, which
    // is why drawableSize() is asked for the frame size.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    p.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                settings.height, flags);
    if (p.window == nullptr) {
        error = prefix + SDL_GetError();
        return false;
    }
    p.glContext = SDL_GL_CreateContext(p.window);
    if (p.glContext == nullptr) {
        error = prefix + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(p.window, p.glContext);
    // The interval applies to the current context, so it follows SDL_GL_MakeCurrent. Its result is
    // not checked: vsync is a wish, and opening succeeds without it.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    return true;
}

bool GpuContext::openOffscreen(const ContextSettings& settings, std::string& error)
{
    Platform& p = *platform_;
    const bool es = settings.api == GlApi::Es;
    const std::string prefix = std::string("cannot open an offscreen ") + apiName(settings.api) + " context: ";
    // Asking with EGL_NO_DISPLAY yields the client extensions, which can be read before any
    // display is chosen.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Mesa's surfaceless platform needs no display server; elsewhere the default display has to
    // do.
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        p.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    } else {
        p.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    if (p.display == EGL_NO_DISPLAY) {
        error = prefix + eglErrorText("eglGetDisplay");
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(p.display, &major, &minor) == EGL_FALSE) {
        error = prefix + eglErrorText("eglInitialize");
        // Cleared so that the destructor makes no EGL calls on a display that was not initialised.
        p.display = EGL_NO_DISPLAY;
        return false;
    }
    // The bound API is state of the thread and decides which kind of context eglCreateContext
    // makes, so it has to be set before that call.
    if (eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API) == EGL_FALSE) {
        error = prefix + eglErrorText("eglBindAPI");
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, so the count is tested as well.
    if (eglChooseConfig(p.display, configAttributes, &config, 1, &count) == EGL_FALSE || count < 1) {
        error = prefix + "no pbuffer-capable EGL config";
        return false;
    }
    const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    p.eglContext = eglCreateContext(p.display, config, EGL_NO_CONTEXT, es ? esAttributes : desktopAttributes);
    if (p.eglContext == EGL_NO_CONTEXT) {
        error = prefix + eglErrorText("eglCreateContext");
        return false;
    }
    // Frames go into FrameTarget's framebuffer; this single pixel only gives eglMakeCurrent a
    // surface to bind.
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    p.surface = eglCreatePbufferSurface(p.display, config, pbufferAttributes);
    // A missing surface is fatal only if the display cannot make a context current without one;
    // otherwise EGL_NO_SURFACE is passed on below.
    if (p.surface == EGL_NO_SURFACE && !hasExtension(eglQueryString(p.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = prefix + eglErrorText("eglCreatePbufferSurface");
        return false;
    }
    if (eglMakeCurrent(p.display, p.surface, p.surface, p.eglContext) == EGL_FALSE) {
        error = prefix + eglErrorText("eglMakeCurrent");
        return false;
    }
    return true;
}

SDL_Window* GpuContext::window() const { return platform_->window; }

// Does nothing when neither context exists, as when the destructor runs after a failed open.
void GpuContext::makeCurrent() const
{
    const Platform& p = *platform_;
    if (p.window != nullptr && p.glContext != nullptr) {
        SDL_GL_MakeCurrent(p.window, p.glContext);
    } else if (p.eglContext != EGL_NO_CONTEXT) {
        eglMakeCurrent(p.display, p.surface, p.surface, p.eglContext);
    }
}

// Without a window the arguments stay as they were.
bool GpuContext::drawableSize(int& width, int& height) const
{
    if (platform_->window == nullptr) {
        return false;
    }
    SDL_GL_GetDrawableSize(platform_->window, &width, &height);
    return true;
}

// Needs a window; present() is reached only in window mode.
void GpuContext::swap() const { SDL_GL_SwapWindow(platform_->window); }

} // namespace eng::gfx
