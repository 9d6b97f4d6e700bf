#pragma once
// Comparisons of positions and turns that several areas' tests make.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace bs::test {

/// Each component of a within eps of b's.
inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// Yaw of an object's forward axis about world up, degrees in (-180, 180].
inline float Yaw(const SceneObject& o) {
    const Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace bs::test
