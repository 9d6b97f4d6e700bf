#pragma once
#include <cstdint>

namespace bs {

/// The game's one seedable random source: PCG32 (O'Neill's permuted congruential generator,
/// variant XSH RR: 64-bit state, 32-bit output) with our own mappings to ranges, so that a seed
/// gives the same numbers with any compiler and standard library.
///
/// The exact sequence, which replays pin down:
/// - Seed(s) is the reference pcg32_srandom_r(initstate = s, initseq = 54):
///   inc = (54 << 1) | 1; state = 0; step; state += s; step.
/// - A step is state = state * 6364136223846793005 + inc (mod 2^64); a draw outputs
///   rotr32(uint32(((old >> 18) ^ old) >> 27), old >> 59) of the state before the step.
/// - Below(n), a uniform integer in [0, n), is the reference pcg32_boundedrand_r: draws r until
///   r >= (2^32 - n) mod n, then r mod n.
/// Draw once per statement: compilers work a call's arguments out in different orders, so
/// `Vec3(r.Value(), r.Value(), 0)` would not replay from one to another.
class Random {
public:
    explicit Random(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    /// Uniform float in [min, max], both ends included: k = Below(2^24 + 1), then
    /// min + (max - min) * k / 2^24 in double precision, rounded to float and held to
    /// [min, max]. min when the range is empty (max <= min, or either is not a number).
    float Range(float min, float max);
    /// Uniform integer in [min, max): min + Below(max - min). min when the range is empty.
    int Range(int min, int max);
    /// Uniform float in [0, 1]: Range(0.0f, 1.0f).
    float Value() { return Range(0.0f, 1.0f); }

    /// The next raw 32-bit output.
    uint32_t Next();
    /// Uniform integer in [0, n) (0 when n is 0).
    uint32_t Below(uint32_t n);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace bs
