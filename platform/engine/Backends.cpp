#include "platform/engine/Backends.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/World.h"

namespace bs {
namespace {
struct Registered {
    Backends table;
    bool filled = false;
};
Registered& TheRegistered() {
    static Registered registered;
    return registered;
}
}  // namespace

const Backends& RegisteredBackends() {
    return TheRegistered().table;
}

const Backends& BackendsFor(const WorldConfig& config) {
    return config.backends ? *config.backends : RegisteredBackends();
}

detail::BackendsRegistrar::BackendsRegistrar(const Backends& backends) {
    Registered& r = TheRegistered();
    // Before main nothing can be logged or thrown to: a build that registers two tables must
    // not start at all.
    if (r.filled) {
        std::fputs("backends registered twice\n", stderr);
        std::abort();
    }
    r.table = backends;
    r.filled = true;
}

}  // namespace bs
