// The world's generator: the sequence for a seed is pinned, so a seeded run replays on any
// compiler and standard library.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/engine/Random.h"

namespace bs {
namespace {

TEST(Random, RawOutputIsTheReferencePcg32Sequence) {
    // pcg32_srandom_r(42, 54) of the reference implementation, first six outputs.
    Random r(42);
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(r.Next());
    EXPECT_EQ(got, (std::vector<uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(Random, GoldenValuesOfTheRangeMappings) {
    Random f(1);
    std::vector<float> floats;
    for (int i = 0; i < 6; ++i) floats.push_back(f.Range(-2.5f, 4.0f));
    EXPECT_EQ(floats, (std::vector<float>{0.23872155f, -1.23084223f, 1.3585943f, -1.38248324f, -0.911859334f,
                                          0.492699862f}));

    Random i(1);
    std::vector<int> ints;
    for (int k = 0; k < 8; ++k) ints.push_back(i.Range(-3, 10));
    EXPECT_EQ(ints, (std::vector<int>{5, 0, 7, 4, 0, 4, 0, 7}));

    Random v(7);
    std::vector<float> values;
    for (int k = 0; k < 4; ++k) values.push_back(v.Value());
    EXPECT_EQ(values, (std::vector<float>{0.330949724f, 0.197255135f, 0.545973063f, 0.400103271f}));

    // The widest integer range spans 2^32 - 1 values without overflow.
    Random w(7);
    std::vector<int> wide;
    for (int k = 0; k < 4; ++k) wide.push_back(w.Range(INT_MIN, INT_MAX));
    EXPECT_EQ(wide, (std::vector<int>{609532355, -332234820, -1718893315, 929459682}));
}

TEST(Random, ReseedingReplaysAndEmptyRangesGiveMin) {
    Random a(99), b(5);
    b.Seed(99);
    for (int k = 0; k < 100; ++k) ASSERT_EQ(a.Next(), b.Next());

    struct Case {
        float min, max;
    } floatCases[] = {{3, 3}, {4, 3}, {-1, -2}};
    for (auto c : floatCases) EXPECT_EQ(a.Range(c.min, c.max), c.min) << c.min << " " << c.max;
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 4), 5);
    EXPECT_EQ(a.Below(0), 0u);
}

TEST(Random, IntegersCoverTheHalfOpenRangeAndFloatsStayInTheClosedOne) {
    Random r(3);
    std::set<int> seen;
    for (int k = 0; k < 2000; ++k) {
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // Ranges whose double-precision result rounds past an end stay inside.
    for (auto [lo, hi] : {std::pair{-0.1f, 0.3f}, std::pair{1e-7f, 1.0000001f}, std::pair{-3.4e38f, 3.4e38f}})
        for (int k = 0; k < 2000; ++k) {
            float v = r.Range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
}

}  // namespace
}  // namespace bs
