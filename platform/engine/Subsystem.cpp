#include "platform/engine/Subsystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bs {
namespace {
std::vector<SubsystemFactory>& Factories() {
    static std::vector<SubsystemFactory> factories;
    return factories;
}
}  // namespace

void RegisterSubsystem(SubsystemFactory factory) {
    auto& f = Factories();
    auto at = std::lower_bound(f.begin(), f.end(), factory.slot, [](auto& a, SubsystemSlot s) { return a.slot < s; });
    if (at != f.end() && at->slot == factory.slot) {
        // Before main nothing can be logged or thrown to: a build with two subsystems in one slot
        // must not start at all.
        std::fprintf(stderr, "subsystems %s and %s share one slot\n", at->name.c_str(), factory.name.c_str());
        std::abort();
    }
    f.insert(at, std::move(factory));
}

const std::vector<SubsystemFactory>& SubsystemFactories() { return Factories(); }

}  // namespace bs
