#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Subsystem.h"
#include "platform/render/Quality.h"

namespace bs {

/// Draws the world: the scene through Camera::Current with one sun, hemisphere ambient and a
/// shadow map, at the resolution and multisampled as the quality says, then the UI (widgets, world panels, overlay labels, blade trails, the on-screen
/// stick). Owns the window and its GL context. Made only for worlds with a screen
/// (config.headless false); when no GL context can be had the world simply has no renderer and
/// Renderer::LastError() says why. An interface: the drawing is the world's backends' (SDL, GL
/// and ImGui, platform/backends/render/; see platform/engine/Backends.h).
class Renderer : public Subsystem {
public:
    /// The world's backends' renderer; nullptr without one (or when it declines).
    static std::unique_ptr<Renderer> Make(World& world, const WorldConfig& config);
    explicit Renderer(World& world) : Subsystem(world) {}

    /// Why the last Make on this thread gave no renderer (empty when it made one).
    static const std::string& LastError();

    /// The size of the GL drawable in pixels (larger than the window on high-DPI screens).
    virtual Vec2 drawableSize() const = 0;

    /// Whether presenting a frame waits for the display; if not, the app paces itself at
    /// refreshRate().
    virtual bool vsync() const = 0;
    virtual int refreshRate() const = 0;

    /// The quality level in play: the one --quality named (config.quality), else the one kept in
    /// the settings (StoredQuality), read again at each scene load.
    virtual Quality quality() const = 0;
    /// What frames are drawn with: the level's cost (ParamsFor), less the governor's steps.
    virtual const QualityParams& params() const = 0;
    /// Plays at `quality` from the next frame on, at its full cost (a choice by hand: the
    /// governor's steps are undone and its watch on frame times starts over). Storing it is the
    /// caller's business.
    virtual void SetQuality(Quality quality) = 0;
    /// Whether frames get cheaper on their own when they keep running long (QualityGovernor).
    /// Off when --quality named the level: that run plays at the level asked for. The
    /// governor's steps last as long as this renderer (the session) and are never stored: the
    /// next start begins at the picked level again.
    virtual bool autoLower() const = 0;
    virtual void SetAutoLower(bool on) = 0;
    /// The shadow map's side, the multisamples and the scene's size in pixels the last frame
    /// was drawn with (0 before one). A driver may round the multisamples up (software GL has 4
    /// only).
    virtual int shadowSize() const = 0;
    virtual int samples() const = 0;
    virtual Vec2 sceneSize() const = 0;

    /// Keeps the pixels of the next drawn frame (read back before it is presented).
    virtual void CaptureNextFrame() = 0;
    /// The last captured frame: RGBA, top row first; empty until a capture happened.
    virtual const std::vector<uint8_t>& capturedPixels() const = 0;
    virtual int capturedWidth() const = 0;
    virtual int capturedHeight() const = 0;
    /// Writes the last captured frame as a PNG. False (and a log line) on failure.
    virtual bool WriteCapturedPng(const std::string& path) const = 0;

    /// Bakes every renderer now enabled and visible into one world-space mesh drawn in a single
    /// call; those renderers are then skipped by the per-frame batches until ClearMerged. For
    /// level geometry that never moves.
    virtual void MergeStatic() = 0;
    virtual void ClearMerged() = 0;

    struct Stats {
        int drawCalls = 0;
        int instances = 0;
        /// Seconds the last frame spent walking the renderers and filling the instance buffers:
        /// the renderer's per-object CPU cost.
        double gatherSeconds = 0;
        /// Seconds the whole Render step took on the calling thread, GL submission included
        /// (the GPU's own work that finishes later is not).
        double frameSeconds = 0;
    };
    virtual const Stats& stats() const = 0;
    /// Waits until the GPU has finished every submitted command (benchmarks).
    virtual void Finish() = 0;

protected:
    /// LastError's text, kept per thread: a world and its renderer are made on the thread that
    /// runs them.
    static std::string& LastErrorText();
};

}  // namespace bs
