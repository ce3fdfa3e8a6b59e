/*
 * Reads the identity strings of the current context and derives from them whether it is an ES
 * context and whether it renders in software.
 */
#include "engine/render/GlInfo.h"

#include "engine/render/Gl.h"

namespace eng::gfx {
namespace {

std::string glString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    // glGetString returns null on an error, and a std::string must not be built from null.
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

} // namespace

GlInfo glInfo()
{
    GlInfo info;
    info.renderer = glRendererString();
    info.version = glString(GL_VERSION);
    info.shadingLanguage = glString(GL_SHADING_LANGUAGE_VERSION);
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    info.es = info.version.rfind("OpenGL ES", 0) == 0 || info.version.rfind("WebGL", 0) == 0;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"}) {
        info.software = info.software || info.renderer.find(name) != std::string::npos;
    }
    return info;
}

std::string glRendererString() { return glString(GL_RENDERER); }

} // namespace eng::gfx
