#pragma once
// Vector and rotation math for the whole game: glm under short names.
#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL
#endif
#include <cmath>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace bs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// A colour with straight (not premultiplied) alpha, components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

/// Distance on the ground plane (x and z), height left out.
inline float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last), as level
/// designers expect: (0, 90, 0) turns an object to face +x.
inline Quat QuatFromEuler(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

inline float SqrMagnitude(Vec3 v) { return glm::dot(v, v); }

/// Whether two values hold the same bits (a write of one over the other changes nothing; unlike
/// ==, 0 and -0 differ and a NaN equals itself).
template <class T>
bool BitsEqual(const T& a, const T& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits are what is compared.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline constexpr float kPi = 3.14159265358979f;

}  // namespace bs
