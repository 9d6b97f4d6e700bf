#pragma once
#include "platform/backends/BackendGuard.h"

#include <memory>

#include <SDL.h>

#include "platform/engine/Subsystem.h"
#include "platform/render/WindowInput.h"

namespace bs {

namespace backend {
class Renderer;
}  // namespace backend

/// Reads the window's SDL events each frame and hands them to WindowInput (which writes
/// World::input); also feeds typing to the input field being edited. With scripted input the
/// script owns the pointer and keys, and this only watches the window (close, focus).
class SdlInput : public Subsystem {
public:
    SdlInput(World& world, bool scripted);
    static std::unique_ptr<SdlInput> Make(World& world, const WorldConfig& config);

    void PollInput() override;

private:
    /// The renderer (made after the input sources) and its window; null until it exists.
    backend::Renderer* Attach();
    Vec2 ToInput(int windowX, int windowY) const;
    Vec2 FingerToInput(float x, float y) const;
    void Handle(const SDL_Event& e);
    bool TapField(Vec2 topLeft);
    bool editing() const;

    backend::Renderer* renderer_ = nullptr;
    bool scripted_;
    WindowInput input_;
    Vec2 screen_{1, 1};
};

}  // namespace bs
