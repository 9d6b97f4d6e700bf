/*
 * Takes the world's state to a finished frame in the window. Open creates the window, the ImGui
 * context and the GL passes, then picks a quality level. Render draws the scene through the
 * current camera at the scene's own size, resolves it, lays the UI over it at window size and
 * presents. The parameters in params_ steer the scene's cost: SetQuality fills them from a level,
 * and WatchFrameTime may lower them when frames run long. GL work needs this window's context, so
 * the entry points that draw, merge or free make it current first.
 */
#include "platform/backends/BackendGuard.h"

#include "platform/render/Renderer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include "platform/backends/render/RendererImpl.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"

namespace bs::backend {

// Null means either a headless run or a failure. A failure leaves its reason in LastErrorText; a
// headless run returns before touching that text.
std::unique_ptr<bs::Renderer> Renderer::Open(World& world, const WorldConfig& config) {
    if (config.headless) return nullptr;
    LastErrorText().clear();
    auto impl = std::make_unique<Impl>();
    std::string error;
    if (!impl->window.Open("Brick Siege", config.width, config.height, error)) {
        LastErrorText() = error;
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    impl->imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!impl->imguiGles.Init(error) || !impl->scene.Init(error)) {
        LastErrorText() = error;
        // No Renderer exists yet whose Shutdown would destroy the context, so it is done here.
        ImGui::DestroyContext(impl->imgui);
        return nullptr;
    }
    auto renderer = std::make_unique<Renderer>(world, std::move(impl));
    // A valid level in the config is held for the run: clearing autoLower_ stops both
    // WatchFrameTime and the re-read in SceneLoaded. Otherwise the level comes from the stored
    // settings.
    if (const std::optional<Quality> held = QualityFromInt(config.quality)) {
        renderer->SetQuality(*held);
        renderer->autoLower_ = false;
    } else {
        renderer->SetQuality(StoredQuality(world.settings));
    }
    return renderer;
}

Renderer::Renderer(World& world, std::unique_ptr<Impl> impl) : bs::Renderer(world), impl_(std::move(impl)) {
    // The window is read through impl_, so impl_ has to be moved in before this body runs.
    world.input.screenSize = drawableSize();
    governor_.SetDisplayRate(refreshRate());
}

Renderer::~Renderer() { Shutdown(); }

void Renderer::Shutdown() {
    // A null ImGui context marks a finished shutdown, so the destructor does nothing after an
    // explicit call.
    if (!impl_ || !impl_->imgui) return;
    ImGui::SetCurrentContext(impl_->imgui);
    // GL deletes act on the current context, so it is made current first and the window is closed
    // last.
    impl_->window.MakeCurrent();
    impl_->scene.Shutdown();
    impl_->screen.Shutdown();
    impl_->imguiGles.Shutdown();
    ImGui::DestroyContext(impl_->imgui);
    impl_->imgui = nullptr;
    impl_->window.Close();
}

Vec2 Renderer::drawableSize() const {
    int w = 0, h = 0;
    impl_->window.DrawableSize(w, h);
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

void Renderer::SetQuality(Quality quality) {
    quality_ = quality;
    // Starts again from the level's full parameters, which undoes any lowering by WatchFrameTime.
    params_ = ParamsFor(quality);
    governor_.Reset();
}

int Renderer::shadowSize() const { return impl_->scene.shadowSize(); }
int Renderer::samples() const { return impl_->screen.samples(); }
Vec2 Renderer::sceneSize() const {
    return Vec2(static_cast<float>(impl_->screen.sceneWidth()), static_cast<float>(impl_->screen.sceneHeight()));
}

void Renderer::WatchFrameTime() {
    // A paused game in the background has nothing to say about how fast it draws.
    if (!autoLower_ || world().paused()) return;
    const QualityParams lowered = governor_.AddFrame(world().time.unscaledDeltaTime, params_);
    if (lowered == params_) return;
    char step[64];
    // Names only the first difference found, in this order: a renderScale of 0.75 reads as "75%
    // resolution" even if the shadow size changed too.
    if (lowered.renderScale != params_.renderScale)
        std::snprintf(step, sizeof step, "the scene drawn at %.0f%% resolution", static_cast<double>(lowered.renderScale * 100));
    else if (lowered.shadowSize != params_.shadowSize)
        std::snprintf(step, sizeof step, "shadow map lowered to %d", lowered.shadowSize);
    else
        std::snprintf(step, sizeof step, "multisampling off");
    char line[160];
    std::snprintf(line, sizeof line, "frames ran long (median %.1f ms over the last %.0f s): %s for this session",
                  static_cast<double>(governor_.lastMedian() * 1000.0f), static_cast<double>(QualityGovernor::kWindowSeconds), step);
    log::Warn(line);
    // Only params_ changes. quality_ keeps the chosen level, so SceneLoaded still finds it equal
    // to the stored one and leaves the lowering in place.
    params_ = lowered;
}

bool Renderer::vsync() const { return impl_->window.vsync(); }
int Renderer::refreshRate() const { return impl_->window.refreshRate(); }

void Renderer::PollInput() {
    // Input sources ran before (lower order) and saw last frame's size; resizes land here too.
    world().input.screenSize = drawableSize();
}

void Renderer::SceneLoaded() {
    impl_->ui.BeginEdit(nullptr);
    // The settings may have been wiped meanwhile (the tuning panel's Reset); a run held by
    // --quality keeps its level. The same level keeps the governor's steps: they hold for the
    // session.
    if (autoLower_ && StoredQuality(world().settings) != quality_) SetQuality(StoredQuality(world().settings));
}

void Renderer::Render() {
    // Nothing of a hidden or minimised window is seen: it costs no drawing.
    if (!impl_->imgui || impl_->window.Hidden()) return;
    const auto start = std::chrono::steady_clock::now();
    ImGui::SetCurrentContext(impl_->imgui);
    impl_->window.MakeCurrent();
    const Vec2 size = drawableSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    world().input.screenSize = size;

    // Comes before params_ is used below, so a lowered setting already applies to this frame.
    WatchFrameTime();
    impl_->scene.SetShadowSize(params_.shadowSize);

    const Camera* camera = Camera::Current(world());
    // Without a camera the frame is still cleared, to a dark grey, and the UI is still drawn.
    const Color bg = camera ? camera->background : Color{0.1f, 0.1f, 0.12f, 1};
    impl_->screen.Begin(w, h, params_.samples, params_.renderScale);
    const int sceneW = impl_->screen.sceneWidth(), sceneH = impl_->screen.sceneHeight();
    glViewport(0, 0, sceneW, sceneH);
    // glClear obeys the depth mask: if an earlier draw left depth writes off, the old depth values
    // would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    stats_ = {};
    if (camera) {
        ScenePass::Counts counts = impl_->scene.Draw(world(), *camera, sceneW, sceneH);
        stats_.drawCalls = counts.drawCalls;
        stats_.instances = counts.instances;
        stats_.gatherSeconds = counts.gatherSeconds;
    }
    // The UI is drawn into the window after the resolve, at the window's own resolution: its
    // text and shapes are smoothed already, multisampling them would only cost, and small text
    // drawn at a lowered resolution would blur.
    impl_->screen.Resolve();

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(size.x, size.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    const float dt = world().time.unscaledDeltaTime;
    // ImGui asserts on a delta of zero or less after its first frame, so such a frame counts as
    // 1/60 s.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    const Input& in = world().input;
    // The input's y runs up and ImGui's runs down: with height 720, a mouse at y 700 becomes 20.
    io.MousePos = ImVec2(in.mousePosition.x, size.y - in.mousePosition.y);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = in.mouseHeld[b];
    ImGui::NewFrame();
    impl_->ui.Draw(world(), camera, size, impl_->imguiGles, impl_->stick);
    ImGui::Render();
    impl_->imguiGles.Draw(ImGui::GetDrawData(), w, h);
    // Taken before the capture and Present, so it leaves out the readback and any wait for vsync.
    // It is time spent on the CPU; the GPU may still be working.
    stats_.frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Has to read before Present, as the back buffer's contents are not guaranteed after a swap.
    if (captureNext_) {
        captureNext_ = false;
        captured_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, captured_.data());
        // GL rows run bottom-up; keep them top-first like the screen.
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> line(row);
        // Swaps rows from the outside in. With h = 5, rows 0 and 4 then 1 and 3 trade places, and
        // row 2 stays.
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* top = captured_.data() + static_cast<size_t>(y) * row;
            uint8_t* bottom = captured_.data() + static_cast<size_t>(h - 1 - y) * row;
            std::copy(top, top + row, line.data());
            std::copy(bottom, bottom + row, top);
            std::copy(line.data(), line.data() + row, bottom);
        }
        // Every fourth byte is alpha. Whatever blending left there would make the picture partly
        // transparent, so it is set opaque.
        for (size_t i = 3; i < captured_.size(); i += 4) captured_[i] = 255;
        capturedWidth_ = w;
        capturedHeight_ = h;
    }
    impl_->window.Present();
}

bool Renderer::WriteCapturedPng(const std::string& path) const {
    if (captured_.empty()) {
        log::Error("screenshot: no frame was captured");
        return false;
    }
    // stb's own file writer ignores write errors, so a full disk would pass for a written file:
    // write through a callback that checks every write and the close.
    struct Sink {
        std::FILE* file;
        int error;
    } sink{std::fopen(path.c_str(), "wb"), 0};
    if (!sink.file) {
        log::Error("screenshot: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    auto write = [](void* context, void* data, int size) {
        auto* s = static_cast<Sink*>(context);
        // After one failure the remaining chunks are skipped, so the first cause is kept. A short
        // write need not set errno, and 0 means success here, so EIO stands in.
        if (s->error == 0 && std::fwrite(data, 1, static_cast<size_t>(size), s->file) != static_cast<size_t>(size))
            s->error = errno ? errno : EIO;
    };
    const bool encoded = stbi_write_png_to_func(write, &sink, capturedWidth_, capturedHeight_, 4, captured_.data(),
                                                capturedWidth_ * 4) != 0;
    // fwrite may only have filled a buffer, so a full disk can first show up at the flush or the
    // close. The file is closed whether or not encoding worked.
    if (std::fflush(sink.file) != 0 && sink.error == 0) sink.error = errno;
    if (std::fclose(sink.file) != 0 && sink.error == 0) sink.error = errno;
    if (!encoded || sink.error != 0) {
        log::Error("screenshot: cannot write " + path + ": " + (sink.error ? std::strerror(sink.error) : "encoding failed"));
        return false;
    }
    return true;
}

void Renderer::MergeStatic() {
    // This runs outside Render, so it cannot count on the context being current.
    impl_->window.MakeCurrent();
    impl_->scene.MergeStatic(world());
}
void Renderer::ClearMerged() {
    impl_->window.MakeCurrent();
    impl_->scene.ClearMerged(world());
}
void Renderer::Finish() {
    impl_->window.MakeCurrent();
    // Blocks until the GPU has completed all commands issued so far.
    glFinish();
}

}  // namespace bs::backend
