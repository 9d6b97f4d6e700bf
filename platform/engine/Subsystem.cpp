#include "platform/engine/Subsystem.h"

#include <algorithm>

namespace bs {
namespace {
std::vector<SubsystemFactory>& Factories() {
    static std::vector<SubsystemFactory> factories;
    return factories;
}
}  // namespace

void RegisterSubsystem(SubsystemFactory factory) {
    auto& f = Factories();
    f.push_back(std::move(factory));
    std::stable_sort(f.begin(), f.end(), [](auto& a, auto& b) { return a.order < b.order; });
}

const std::vector<SubsystemFactory>& SubsystemFactories() { return Factories(); }

}  // namespace bs
