/*
 * Gets a renderer from the backends that the config selects, and holds the error text.
 */
#include "platform/render/Renderer.h"

#include "platform/engine/Backends.h"
#include "platform/engine/World.h"

namespace bs {

std::unique_ptr<Renderer> Renderer::Make(World& world, const WorldConfig& config) {
    const auto open = BackendsFor(config).renderer;
    return open ? open(world, config) : nullptr;
}

// The text starts empty on each thread and is shared by its renderers.
std::string& Renderer::LastErrorText() {
    static thread_local std::string text;
    return text;
}

const std::string& Renderer::LastError() {
    return LastErrorText();
}

BS_REGISTER_SUBSYSTEM(Renderer, Renderer)

}  // namespace bs
