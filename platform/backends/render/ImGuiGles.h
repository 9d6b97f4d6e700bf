#pragma once
#include "platform/backends/BackendGuard.h"

#include <string>

#include <GLES3/gl3.h>
#include <imgui.h>

namespace bs {

/// Draws ImGui's draw data with OpenGL ES 3.0 (the packaged GL3 backend speaks desktop GL only).
/// Also owns the font atlas: DejaVu Sans at a few sizes, so phone-sized text stays sharp.
class ImGuiGles {
public:
    /// Sizes the atlas is baked at; text picks the smallest one not below its size.
    static constexpr float kFontSizes[] = {20, 40, 80};
    static constexpr int kFontCount = 3;

    bool Init(std::string& error);
    void Shutdown();
    /// The font to draw text of `pixelSize` with (scaled by ImGui from its baked size).
    ImFont* FontFor(float pixelSize) const;
    void Draw(ImDrawData* data, int framebufferWidth, int framebufferHeight);

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
    GLint projectionLoc_ = -1, textureLoc_ = -1;
    ImFont* fonts_[kFontCount] = {};
};

}  // namespace bs
