#pragma once
#include "platform/backends/BackendGuard.h"

#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/backends/render/ImGuiGles.h"
#include "platform/backends/render/ScenePass.h"
#include "platform/backends/render/ScreenTarget.h"
#include "platform/backends/render/UiPass.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/render/Renderer.h"

namespace bs::backend {

/// The engine's Renderer on SDL, GL and ImGui (Renderer.cpp). Registered in
/// platform/backends/Backends.cpp.
class Renderer final : public bs::Renderer {
public:
    struct Impl;

    /// Opens the window and its GL context; nullptr (and LastError) when it cannot.
    static std::unique_ptr<bs::Renderer> Open(World& world, const WorldConfig& config);
    Renderer(World& world, std::unique_ptr<Impl> impl);
    ~Renderer() override;

    void PollInput() override;
    void Render() override;
    void SceneLoaded() override;
    void Shutdown() override;

    Vec2 drawableSize() const override;
    bool vsync() const override;
    int refreshRate() const override;
    Quality quality() const override { return quality_; }
    const QualityParams& params() const override { return params_; }
    void SetQuality(Quality quality) override;
    bool autoLower() const override { return autoLower_; }
    void SetAutoLower(bool on) override { autoLower_ = on; }
    int shadowSize() const override;
    int samples() const override;
    Vec2 sceneSize() const override;
    void CaptureNextFrame() override { captureNext_ = true; }
    const std::vector<uint8_t>& capturedPixels() const override { return captured_; }
    int capturedWidth() const override { return capturedWidth_; }
    int capturedHeight() const override { return capturedHeight_; }
    bool WriteCapturedPng(const std::string& path) const override;
    void MergeStatic() override;
    void ClearMerged() override;
    const Stats& stats() const override { return stats_; }
    void Finish() override;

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

/// The renderer's backend state, shared with the SDL input source (window, ImGui keyboard).
struct Renderer::Impl {
    SdlWindow window;
    ImGuiContext* imgui = nullptr;
    ImGuiGles imguiGles;
    ScenePass scene;
    ScreenTarget screen;
    UiPass ui;
    StickVisual stick;
    /// Set by the input source for the frame: a tap on an input field started an edit.
    bool wantsText = false;
};

}  // namespace bs::backend
