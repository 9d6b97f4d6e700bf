#include "platform/engine/Random.h"

#include <cmath>
#include <cstdint>

namespace bs {
namespace {

// A uniform draw from [0, span), span from 1 to 2^32. The engine's numbers are the same in
// every C++ library but the standard distributions map them differently (libstdc++ and
// libc++ disagree), so the mapping is our own: rejection keeps it unbiased, and a seed plays
// the same match on the desktop and in the browser.
uint32_t Below(std::mt19937& engine, uint64_t span) {
    const uint64_t range = uint64_t{1} << 32;
    const uint64_t limit = range - range % span;
    uint64_t r;
    do r = engine(); while (r >= limit);
    return static_cast<uint32_t>(r % span);
}

}  // namespace

float Random::Range(float min, float max) {
    if (!(min < max)) return min;
    // A closed range: draw a 24-bit fraction over [0, 1] with both ends reachable.
    float t = static_cast<float>(Below(engine_, (uint64_t{1} << 24) + 1)) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + Below(engine_, span));
}

}  // namespace bs
