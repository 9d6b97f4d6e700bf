#include "platform/engine/Random.h"

#include <cmath>

namespace bs {

float Random::Range(float min, float max) {
    if (!(min < max)) return min;
    // A closed range: draw a 24-bit fraction over [0, 1] with both ends reachable.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    float t = static_cast<float>(d(engine_)) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

}  // namespace bs
