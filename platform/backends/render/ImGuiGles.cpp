/*
 * Turns ImGui's draw lists into OpenGL ES 3.0 calls. Init builds the shader, the vertex layout and
 * the font atlas, and needs both a GL context and an ImGui context to be current. Draw then
 * uploads each list into one shared pair of buffers and issues a clipped draw per command. The
 * atlas texture's id travels through ImGui: Init hands it to the atlas, and it comes back in the
 * commands that use it.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/backends/render/ImGuiGles.h"

#include <cstddef>
#include <filesystem>

#include "platform/backends/render/GlProgram.h"
#include "platform/engine/Log.h"

namespace bs {
namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// The atlas is a single-channel coverage texture; its white corner makes shapes solid.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    oColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
}
)";

}  // namespace

// Fails only when the shader does not build, before any other GL object is made. A missing font
// file is just a warning.
bool ImGuiGles::Init(std::string& error) {
    program_ = BuildProgram(kVertex, kFragment, error);
    if (!program_) return false;
    projectionLoc_ = glGetUniformLocation(program_, "uProjection");
    textureLoc_ = glGetUniformLocation(program_, "uTexture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute pointers and the index buffer binding made while it
    // is bound.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // Colours are four bytes; GL_TRUE scales 0..255 to 0..1, so 128 reaches the shader as about
    // 0.5.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "bricksiege_gles3";
    io.Fonts->Clear();
    const bool haveFont = std::filesystem::exists(kFontPath);
    if (!haveFont) log::Warn(std::string("font ") + kFontPath + " not found; using the built-in font");
    for (int i = 0; i < kFontCount; ++i) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        if (haveFont) {
            fonts_[i] = io.Fonts->AddFontFromFileTTF(kFontPath, kFontSizes[i], &config);
        }
        // Also catches a font file that exists but could not be loaded. Without SizePixels the
        // built-in font would be baked at its own small default size.
        if (!fonts_[i]) {
            config.SizePixels = kFontSizes[i];
            fonts_[i] = io.Fonts->AddFontDefault(&config);
        }
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed single bytes. With the default alignment of 4, GL would read a
    // 510-pixel row as 512 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    // The atlas owns `pixels`, and this frees them, so it has to follow the upload.
    io.Fonts->ClearTexData();
    io.FontDefault = fonts_[1];
    return true;
}

void ImGuiGles::Shutdown() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    // Zeroed names make a second Shutdown do nothing.
    fontTexture_ = vbo_ = ibo_ = vao_ = program_ = 0;
}

ImFont* ImGuiGles::FontFor(float pixelSize) const {
    // Relies on kFontSizes rising: 30 picks the 40 font, 40 picks it too, and 100 falls through to
    // the 80 font, which is then scaled up.
    for (int i = 0; i < kFontCount; ++i)
        if (kFontSizes[i] >= pixelSize) return fonts_[i];
    return fonts_[kFontCount - 1];
}

void ImGuiGles::Draw(ImDrawData* data, int fbWidth, int fbHeight) {
    if (!data || fbWidth <= 0 || fbHeight <= 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha uses GL_ONE so that drawing over an opaque pixel keeps it opaque: source 0.5 over 1
    // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);

    // Draw data is in framebuffer pixels already (display size = drawable size).
    const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
    // Column by column, with y flipped because ImGui's y runs down. For an 800x600 display at (0,
    // 0), x 0..800 maps to -1..1 and y 0..600 to 1..-1.
    const float projection[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                                  (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    glUseProgram(program_);
    glUniformMatrix4fv(projectionLoc_, 1, GL_FALSE, projection);
    glUniform1i(textureLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);

    const ImVec2 clipOff = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // Each upload replaces the whole buffer, so index offsets below count from the start of
        // this list.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function that can be
                // called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            const float x0 = cmd.ClipRect.x - clipOff.x, y0 = cmd.ClipRect.y - clipOff.y;
            const float x1 = cmd.ClipRect.z - clipOff.x, y1 = cmd.ClipRect.w - clipOff.y;
            // An empty rectangle shows nothing, and glScissor rejects negative sizes.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL measures the scissor box from the bottom: with height 600, a rectangle ending at
            // y1 = 100 starts at 500.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(fbHeight - y1), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            // The last argument is a byte offset into the bound index buffer: index 6 with 2-byte
            // indices is byte 12.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
    }
    // The scissor test limits glClear too, so left on it would cut the next clear down to the last
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace bs
