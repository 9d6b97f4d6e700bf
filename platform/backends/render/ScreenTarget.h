#pragma once
#include "platform/backends/BackendGuard.h"

#include <GLES3/gl3.h>

namespace bs {

/// Where the 3D part of a frame is drawn: straight into the window, or, with multisampling,
/// into a multisampled framebuffer of the window's size that is then resolved into the window.
/// The window itself has no multisamples, so the level can change while the game runs.
class ScreenTarget {
public:
    /// Binds the framebuffer the scene is drawn into, `width` x `height` with `samples`
    /// multisamples (0: the window itself). Asks for no more than the driver can do; a driver
    /// that cannot do it at all gets the window.
    void Begin(int width, int height, int samples);
    /// Resolves the multisampled scene into the window and binds the window.
    void Resolve();
    /// The multisamples the driver gave the last Begin (0 when drawn into the window).
    int samples() const { return fbo_ ? given_ : 0; }
    void Shutdown();

private:
    void Fail(const char* why);
    void Release();
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLenum format_ = 0;
    GLint maxSamples_ = -1;  // the context's limit, asked once
    int width_ = 0, height_ = 0, samples_ = 0;
    GLint given_ = 0;
    bool failed_ = false;
    bool resolvedOnce_ = false;
};

}  // namespace bs
