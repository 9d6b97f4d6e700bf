#pragma once
#include "platform/backends/BackendGuard.h"

#include <string>

#include <imgui.h>

#include "platform/backends/render/ImGuiGles.h"
#include "platform/backends/render/ScenePass.h"
#include "platform/backends/render/ScreenTarget.h"
#include "platform/backends/render/UiPass.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/render/Renderer.h"

namespace bs {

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

}  // namespace bs
