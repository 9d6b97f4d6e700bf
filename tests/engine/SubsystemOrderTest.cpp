/*
 * Checks the subsystem registry: its list is sorted by slot without duplicates, and registering
 * into a taken slot ends the program.
 */
#include <gtest/gtest.h>

#include "platform/engine/Subsystem.h"

namespace bs {
namespace {

TEST(SubsystemOrder, RegisteredSubsystemsHoldOneSlotEach) {
    const auto& factories = SubsystemFactories();
    ASSERT_FALSE(factories.empty());
    // Strictly less proves both order and uniqueness: slots 3, 3 would fail just as 4, 3 would.
    for (size_t i = 1; i < factories.size(); ++i)
        EXPECT_LT(factories[i - 1].slot, factories[i].slot)
            << factories[i - 1].name << " / " << factories[i].name;
}

TEST(SubsystemOrderDeathTest, ASecondSubsystemInATakenSlotStopsTheProgram) {
    const SubsystemFactory& taken = SubsystemFactories().front();
    SubsystemFactory second{"Intruder", taken.slot, std::type_index(typeid(int)),
                            [](World&, const WorldConfig&) { return std::unique_ptr<Subsystem>(); }};
    // The death test registers in a child process, so this process's registry stays unchanged.
    EXPECT_DEATH(RegisterSubsystem(second), "subsystems " + taken.name + " and Intruder share one slot");
}

}  // namespace
}  // namespace bs
