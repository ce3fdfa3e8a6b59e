#pragma once
#include "engine/render/GlObject.h"

#include <string>
#include <utility>
#include <vector>

namespace eng::gfx {

// A linked GLSL program. Sources are written once for GLSL 3.30 core and GLSL ES 3.00 and get
// their version line at run time.
class Shader {
public:
    // `es` selects "#version 300 es" with high precision; otherwise "#version 330 core".
    bool build(const char* vertexSource, const char* fragmentSource, bool es, std::string& error);
    void use() const { glUseProgram(program_.get()); }
    // Location of a uniform, asked of GL the first time only.
    GLint uniform(const char* name);
    GLuint id() const { return program_.get(); }

private:
    GlProgram program_;
    std::vector<std::pair<std::string, GLint>> locations_;
};

} // namespace eng::gfx
