/*
 * Gives the 3D scene a framebuffer to be drawn into and brings the result to the window. Begin
 * runs before the scene and binds the framebuffer, Resolve runs after it and copies from multi_ to
 * plain_ to the window, leaving out a stage whose framebuffer name is 0. Resolve relies on the
 * sizes and buffers the last Begin left. When the driver cannot do it, Fail sets failed_, and
 * later frames go straight into the window.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/backends/render/ScreenTarget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace bs {
namespace {

// A multisampled resolve needs the same colour format on both sides: the window's, read off
// its framebuffer. GL_NONE for a window of a format the multisampled buffer cannot have.
GLenum WindowColorFormat() {
    // GL_BACK names an attachment only of the window's own framebuffer, so that one has to be
    // bound for the queries.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint r = 0, g = 0, b = 0, a = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &r);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &g);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &b);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &a);
    // Sizes of 8, 8, 8, 0 give GL_RGB8, and 10, 10, 10, 2 give GL_NONE, which makes Begin fail
    // over to the window.
    if (r == 8 && g == 8 && b == 8) return a == 8 ? GL_RGBA8 : a == 0 ? GL_RGB8 : GL_NONE;
    if (r == 5 && g == 6 && b == 5 && a == 0) return GL_RGB565;
    return GL_NONE;
}

}  // namespace

void ScreenTarget::Begin(int width, int height, int samples, float scale) {
    windowW_ = width;
    windowH_ = height;
    if (samples > 0 && !failed_ && maxSamples_ < 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // While the limit has not been asked it is -1, which counts as 0 here. With a limit of 4, a
    // request for 8 becomes 4.
    samples = std::min(samples, std::max(maxSamples_, 0));
    const bool lowered = scale < 1 && scale > 0;
    // A 1280x720 window at 0.5 gives 640x360. The floor of 1 keeps a tiny window from rounding to
    // a size of 0.
    sceneW_ = lowered ? std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale))) : width;
    sceneH_ = lowered ? std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale))) : height;
    const bool multisampled = samples > 1;
    if (failed_ || (!multisampled && !lowered)) {
        ReleaseAll();
        // After a failure `scale` may still be below 1, so the lowered size worked out above is
        // put back to the window's.
        sceneW_ = width;
        sceneH_ = height;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (!format_) format_ = WindowColorFormat();
    if (format_ == GL_NONE) {
        Fail("the window's colour format cannot be copied into");
        return;
    }
    // Resolve and samples() go by whether a framebuffer exists, so one left over from an earlier
    // setting would still be copied from.
    if (!multisampled) Release(multi_);
    if (!lowered) Release(plain_);
    if ((multisampled && !Ensure(multi_, sceneW_, sceneH_, samples)) || (lowered && !Ensure(plain_, sceneW_, sceneH_, 0))) {
        Fail("the scene's framebuffer is incomplete");
        return;
    }
    // With both in use the scene goes into multi_, and plain_ only receives the resolved picture.
    glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? multi_.fbo : plain_.fbo);
}

// The size and sample count are stored only once the framebuffer is complete. After a false return
// the half-made objects are still in `b`, and the caller's Fail releases them.
bool ScreenTarget::Ensure(Buffers& b, int width, int height, int samples) {
    if (b.fbo && b.width == width && b.height == height && b.samples == samples) return true;
    Release(b);
    // New buffers may fail to copy where the old ones did not, so the next Resolve checks for
    // errors again.
    resolvedOnce_ = false;
    glGenFramebuffers(1, &b.fbo);
    glGenRenderbuffers(1, &b.color);
    glGenRenderbuffers(1, &b.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, b.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format_, width, height);
    // The driver may give more than asked (software GL makes 2 into 4).
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &b.given);
    glBindRenderbuffer(GL_RENDERBUFFER, b.depth);
    // The depth buffer takes the same sample count as the colour, as a framebuffer with differing
    // counts is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, b.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    b.width = width;
    b.height = height;
    b.samples = samples;
    return true;
}

void ScreenTarget::Resolve() {
    if (!multi_.fbo && !plain_.fbo) return;
    // Asking for errors can stall a driver, so only the first copy through new buffers asks.
    if (!resolvedOnce_)
        while (glGetError() != GL_NO_ERROR) {
        }
    // The depth is not needed after the scene: telling the driver saves a tiled GPU its write-back.
    const GLenum discard[] = {GL_DEPTH_STENCIL_ATTACHMENT};
    if (multi_.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multi_.fbo);
        // Without a lowered resolution plain_.fbo is 0, which is the window itself, and the
        // scene's size then equals the window's.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plain_.fbo);
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, discard);
    }
    if (plain_.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, plain_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Filtering is linear because the two sizes differ here.
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, discard);
    }
    if (!resolvedOnce_ && glGetError() != GL_NO_ERROR) {
        Fail("the driver cannot copy it into the window");
        return;
    }
    resolvedOnce_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScreenTarget::Fail(const char* why) {
    // Draw straight into the window from now on (full resolution, no multisampling) rather than
    // into nothing.
    log::Warn(std::string("no multisampling or lowered resolution: ") + why);
    // Begin tests this first, so the warning is not repeated each frame.
    failed_ = true;
    ReleaseAll();
    sceneW_ = windowW_;
    sceneH_ = windowH_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScreenTarget::Release(Buffers& b) {
    if (b.fbo) glDeleteFramebuffers(1, &b.fbo);
    if (b.color) glDeleteRenderbuffers(1, &b.color);
    if (b.depth) glDeleteRenderbuffers(1, &b.depth);
    // Zeroed names and sizes make a second release harmless and force Ensure to build anew.
    b = {};
}

void ScreenTarget::ReleaseAll() {
    Release(multi_);
    Release(plain_);
    resolvedOnce_ = false;
}

void ScreenTarget::Shutdown() { ReleaseAll(); }

}  // namespace bs
