#include "platform/engine/Random.h"

namespace bs {
namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
// The reference generator's stream selector (its demo's 54); one fixed stream for every seed.
constexpr uint64_t kStream = 54;
}  // namespace

void Random::Seed(uint32_t seed) {
    state_ = 0;
    inc_ = (kStream << 1u) | 1u;
    Next();
    state_ += seed;
    Next();
}

uint32_t Random::Next() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint32_t Random::Below(uint32_t n) {
    if (n == 0) return 0;
    // Outputs below the threshold would make the low residues more likely; skip them.
    const uint32_t threshold = (0u - n) % n;
    for (;;) {
        const uint32_t r = Next();
        if (r >= threshold) return r % n;
    }
}

float Random::Range(float min, float max) {
    if (!(min < max)) return min;
    constexpr uint32_t kSteps = 1u << 24;
    const double t = static_cast<double>(Below(kSteps + 1)) / kSteps;
    // Doubles hold the span of any two floats, so nothing overflows; rounding to float can still
    // step one unit past an end.
    const float v = static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * t);
    return v < min ? min : v > max ? max : v;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + Below(span));
}

}  // namespace bs
