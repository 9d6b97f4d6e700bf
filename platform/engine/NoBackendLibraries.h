#pragma once
// Forced into every engine, game and app file by the build (never included by hand). Only
// platform/backends/ may talk to SDL, GL, ImGui, Bullet, Recast/Detour and stb: those files get
// the libraries' include paths, and nobody else does. A full path on the system include folder
// (<SDL2/SDL.h>, <bullet/btBulletDynamicsCommon.h>) would still be found, so the names that
// every header of each library declares are poisoned here: reaching one is a build error.
#pragma GCC poison SDL_malloc SDL_bool
#pragma GCC poison GLuint GLenum EGLDisplay EGLint
#pragma GCC poison ImGui ImVec2
#pragma GCC poison btScalar
#pragma GCC poison rcContext rcAlloc dtStatus dtAlloc dtMathSqrtf
#pragma GCC poison stbi_write_png
