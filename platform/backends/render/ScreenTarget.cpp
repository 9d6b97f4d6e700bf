#include "platform/backends/BackendGuard.h"

#include "platform/backends/render/ScreenTarget.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace bs {
namespace {

// A multisampled resolve needs the same colour format on both sides: the window's, read off
// its framebuffer. GL_NONE for a window of a format the multisampled buffer cannot have.
GLenum WindowColorFormat() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint r = 0, g = 0, b = 0, a = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &r);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &g);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &b);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &a);
    if (r == 8 && g == 8 && b == 8) return a == 8 ? GL_RGBA8 : a == 0 ? GL_RGB8 : GL_NONE;
    if (r == 5 && g == 6 && b == 5 && a == 0) return GL_RGB565;
    return GL_NONE;
}

}  // namespace

void ScreenTarget::Begin(int width, int height, int samples) {
    if (samples > 0 && !failed_ && maxSamples_ < 0) glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    samples = std::min(samples, std::max(maxSamples_, 0));
    if (samples <= 1 || failed_) {
        Release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (!fbo_ || width != width_ || height != height_ || samples != samples_) {
        Release();
        if (!format_) format_ = WindowColorFormat();
        if (format_ == GL_NONE) {
            Fail("the window's colour format cannot be multisampled");
            return;
        }
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format_, width, height);
        // The driver may give more than asked (software GL makes 2 into 4).
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Fail("the multisampled framebuffer is incomplete");
            return;
        }
        width_ = width;
        height_ = height;
        samples_ = samples;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void ScreenTarget::Resolve() {
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Asking for errors can stall a driver, so only the first resolve into new buffers asks.
    if (!resolvedOnce_)
        while (glGetError() != GL_NO_ERROR) {
        }
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (!resolvedOnce_ && glGetError() != GL_NO_ERROR) {
        Fail("the driver cannot resolve it into the window");
        return;
    }
    resolvedOnce_ = true;
    // The depth is not needed after the scene: telling the driver saves a tiled GPU its write-back.
    const GLenum discard[] = {GL_DEPTH_STENCIL_ATTACHMENT};
    glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, discard);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScreenTarget::Fail(const char* why) {
    // Draw without multisampling from now on rather than into nothing.
    log::Warn(std::string("no multisampling: ") + why);
    failed_ = true;
    Release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ScreenTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = samples_ = given_ = 0;
    resolvedOnce_ = false;
}

void ScreenTarget::Shutdown() { Release(); }

}  // namespace bs
