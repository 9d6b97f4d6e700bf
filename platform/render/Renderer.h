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
/// Renderer::LastError() says why.
class Renderer : public Subsystem {
public:
    struct Impl;

    /// After the UI system (which opens the overlay) and every other subsystem.
    static constexpr int kOrder = 1000;

    static std::unique_ptr<Renderer> Make(World& world, const WorldConfig& config);
    Renderer(World& world, std::unique_ptr<Impl> impl);
    ~Renderer() override;

    /// Why the last Make on this thread gave no renderer (empty when it made one).
    static const std::string& LastError();

    void PollInput() override;
    void Render() override;
    void SceneLoaded() override;
    void Shutdown() override;

    /// The size of the GL drawable in pixels (larger than the window on high-DPI screens).
    Vec2 drawableSize() const;

    /// Whether presenting a frame waits for the display; if not, the app paces itself at
    /// refreshRate().
    bool vsync() const;
    int refreshRate() const;

    /// The quality level in play: the one --quality named (config.quality), else the one kept in
    /// the settings (StoredQuality), read again at each scene load.
    Quality quality() const { return quality_; }
    /// What frames are drawn with: the level's cost (ParamsFor), less the governor's steps.
    const QualityParams& params() const { return params_; }
    /// Plays at `quality` from the next frame on, at its full cost (a choice by hand: the
    /// governor's steps are undone and its watch on frame times starts over). Storing it is the
    /// caller's business.
    void SetQuality(Quality quality);
    /// Whether frames get cheaper on their own when they keep running long (QualityGovernor).
    /// Off when --quality named the level: that run plays at the level asked for. The
    /// governor's steps last as long as this renderer (the session) and are never stored: the
    /// next start begins at the picked level again.
    bool autoLower() const { return autoLower_; }
    void SetAutoLower(bool on) { autoLower_ = on; }
    /// The shadow map's side, the multisamples and the scene's size in pixels the last frame
    /// was drawn with (0 before one). A driver may round the multisamples up (software GL has 4
    /// only).
    int shadowSize() const;
    int samples() const;
    Vec2 sceneSize() const;

    /// Keeps the pixels of the next drawn frame (read back before it is presented).
    void CaptureNextFrame() { captureNext_ = true; }
    /// The last captured frame: RGBA, top row first; empty until a capture happened.
    const std::vector<uint8_t>& capturedPixels() const { return captured_; }
    int capturedWidth() const { return capturedWidth_; }
    int capturedHeight() const { return capturedHeight_; }
    /// Writes the last captured frame as a PNG. False (and a log line) on failure.
    bool WriteCapturedPng(const std::string& path) const;

    /// Bakes every renderer now enabled and visible into one world-space mesh drawn in a single
    /// call; those renderers are then skipped by the per-frame batches until ClearMerged. For
    /// level geometry that never moves.
    void MergeStatic();
    void ClearMerged();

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
    const Stats& stats() const { return stats_; }
    /// Waits until the GPU has finished every submitted command (benchmarks).
    void Finish();

    Impl& impl() { return *impl_; }

private:
    void WatchFrameTime();

    std::unique_ptr<Impl> impl_;
    Stats stats_;
    Quality quality_ = Quality::High;
    QualityParams params_ = ParamsFor(Quality::High);
    bool autoLower_ = true;
    QualityGovernor governor_;
    bool captureNext_ = false;
    std::vector<uint8_t> captured_;
    int capturedWidth_ = 0, capturedHeight_ = 0;
};

}  // namespace bs
