#pragma once
#include "platform/backends/BackendGuard.h"

#include <string>

#include <GLES3/gl3.h>

namespace bs {

/// Compiles and links a vertex + fragment shader pair. 0 and `error` set on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace bs
