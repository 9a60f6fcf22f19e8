#pragma once
// Small helpers over OpenGL ES 3.0 for the renderer's own files.
#include <string>

#include <GLES3/gl3.h>

namespace wr::gl {

// Compiles and links a "#version 300 es" program; 0 with `error` set on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace wr::gl
