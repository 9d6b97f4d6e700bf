// The build's one registration place fills every entry of the backends table, once.
#include <gtest/gtest.h>

#include "platform/engine/Backends.h"

namespace bs {
namespace {

TEST(Backends, TheBuildRegistersAnImplementationForEveryInterface) {
    const Backends& b = RegisteredBackends();
    EXPECT_NE(b.physics, nullptr);
    EXPECT_NE(b.navMesh, nullptr);
    EXPECT_NE(b.audioDevice, nullptr);
    EXPECT_NE(b.renderer, nullptr);
    EXPECT_NE(b.windowInput, nullptr);
}

TEST(BackendsDeathTest, ASecondRegistrationStopsTheProgram) {
    EXPECT_DEATH(detail::BackendsRegistrar{Backends{}}, "backends registered twice");
}

}  // namespace
}  // namespace bs
