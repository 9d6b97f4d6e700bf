#pragma once
// Included first by every backend file. Only platform/backends/ may talk to SDL, GL, ImGui,
// Bullet and Recast/Detour; the build defines BS_BACKEND_IMPL for those files alone, so game
// code that reaches for a backend header fails to compile here.
#ifndef BS_BACKEND_IMPL
#error "platform/backends/ headers are private to the engine's backend files"
#endif
