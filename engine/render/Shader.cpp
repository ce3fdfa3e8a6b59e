/*
 * Compiles a vertex and a fragment source, links them into one GL program and caches its uniform
 * locations. Each failure deletes the GL objects made so far and returns GL's log through the
 * error string. The stored program is replaced only after a successful link, so a failed rebuild
 * leaves the earlier one usable.
 */
#include "engine/render/Shader.h"

namespace eng::gfx {
namespace {

constexpr const char* kDesktopPrefix = "#version 330 core\n";
constexpr const char* kEsPrefix = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

std::string infoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // Keeps at least one character, so an empty log still gives a valid string.
    std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    // GL's length counts the closing zero; going through c_str drops it from the result.
    return log.c_str();
}

GLuint compile(GLenum stage, const char* source, bool es, std::string& error)
{
    const GLuint shader = glCreateShader(stage);
    // GL joins the two strings in order, which puts the version line first, as GLSL requires.
    const char* sources[2] = {es ? kEsPrefix : kDesktopPrefix, source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

bool Shader::build(const char* vertexSource, const char* fragmentSource, bool es, std::string& error)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, es, error);
    if (vertex == 0) {
        return false;
    }
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, es, error);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        error = "shader link: " + infoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    program_.reset(program);
    // Locations belong to one linked program, so those of the old one must go.
    locations_.clear();
    return true;
}

GLint Shader::uniform(const char* name)
{
    for (const auto& [known, location] : locations_) {
        if (known == name) {
            return location;
        }
    }
    // A name the program lacks gives -1, which is cached too; GL ignores uniform writes to -1.
    const GLint location = glGetUniformLocation(program_.get(), name);
    locations_.emplace_back(name, location);
    return location;
}

} // namespace eng::gfx
