#pragma once
#include "platform/engine/Reflect.h"

namespace bs {

/// How AddForce reads its vector: Force (newtons, over the step) and Acceleration (ignores mass)
/// act through the next step; Impulse (newton-seconds) and VelocityChange (ignores mass) act at once.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

template <>
struct EnumNames<ForceMode> {
    static constexpr std::pair<const char*, ForceMode> values[] = {
        {"Force", ForceMode::Force},
        {"Impulse", ForceMode::Impulse},
        {"VelocityChange", ForceMode::VelocityChange},
        {"Acceleration", ForceMode::Acceleration},
    };
};

}  // namespace bs
