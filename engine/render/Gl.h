#pragma once
// OpenGL entry points: libepoxy on desktop, the browser's WebGL2 bindings under emscripten.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
