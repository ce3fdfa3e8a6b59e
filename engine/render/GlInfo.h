#pragma once
#include <string>

namespace eng::gfx {

// What the current OpenGL context is.
struct GlInfo {
    std::string renderer; // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string version;  // GL_VERSION
    std::string shadingLanguage;
    bool es = false; // OpenGL ES or WebGL rather than desktop OpenGL
    bool software = false; // drawn by the processor (Mesa's llvmpipe, softpipe or swrast)
};

GlInfo glInfo();
std::string glRendererString();

} // namespace eng::gfx
