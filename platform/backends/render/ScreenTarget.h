#pragma once
#include "platform/backends/BackendGuard.h"

#include <GLES3/gl3.h>

namespace bs {

/// Where the 3D part of a frame is drawn: straight into the window, or into a framebuffer of
/// its own that is then copied into the window. Multisampling draws into a multisampled
/// framebuffer, resolved into the window; a lowered resolution draws into a smaller one,
/// stretched over the window (with multisampling too: resolved at its own size first, since a
/// multisampled copy cannot change size). The window itself has no multisamples, so both can
/// change while the game runs.
class ScreenTarget {
public:
    /// Binds the framebuffer the scene is drawn into for a window of `width` x `height`:
    /// `scale` of its pixels along each side (at most 1), with `samples` multisamples (0: none).
    /// Asks for no more than the driver can do; a driver that cannot do it at all gets the
    /// window. sceneWidth/sceneHeight say the size bound.
    void Begin(int width, int height, int samples, float scale);
    /// Copies the scene into the window (resolving, stretching) and binds the window.
    void Resolve();
    /// The multisamples the driver gave the last Begin (0 when drawn without).
    int samples() const { return multi_.fbo ? multi_.given : 0; }
    int sceneWidth() const { return sceneW_; }
    int sceneHeight() const { return sceneH_; }
    void Shutdown();

private:
    // One framebuffer with a colour and a depth-stencil renderbuffer.
    struct Buffers {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
        GLint given = 0;
    };
    // Makes `b` at that size and multisampling unless it is so already; false when the driver
    // refuses.
    bool Ensure(Buffers& b, int width, int height, int samples);
    static void Release(Buffers& b);
    void Fail(const char* why);
    void ReleaseAll();
    Buffers multi_;  // multisampled, the scene's size
    Buffers plain_;  // single-sampled, the scene's size: only at a lowered resolution
    GLenum format_ = 0;
    GLint maxSamples_ = -1;  // the context's limit, asked once
    int windowW_ = 0, windowH_ = 0, sceneW_ = 0, sceneH_ = 0;
    bool failed_ = false;
    bool resolvedOnce_ = false;
};

}  // namespace bs
