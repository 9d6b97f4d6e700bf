#pragma once
#include "platform/backends/BackendGuard.h"

#include <string>

#include <SDL.h>

namespace bs {

/// The SDL window and its OpenGL ES 3.0 context.
class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens a resizable, high-DPI-aware window of `width` x `height` and makes its context
    /// current. False with `error` set when video or a GLES 3 context is not available.
    bool Open(const char* title, int width, int height, std::string& error);
    void Close();

    SDL_Window* window() const { return window_; }
    /// Drawable size in pixels and window size in screen units (they differ on high-DPI).
    void DrawableSize(int& w, int& h) const;
    void WindowSize(int& w, int& h) const;
    void Present();
    /// Whether presenting waits for the display (else the caller paces frames itself).
    bool vsync() const { return vsync_; }
    /// The display's refresh rate in Hz (60 when it does not say).
    int refreshRate() const;
    /// Several worlds may each have a window (tests, benchmarks): draw into this one's.
    void MakeCurrent();
    /// Hidden or minimised on a real display: nothing drawn into it would be seen. Never for
    /// the offscreen and dummy drivers, whose windows nobody looks at anyway.
    bool Hidden() const;

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlStarted_ = false;
    bool vsync_ = false;
};

}  // namespace bs
