// The clock-seeded generator, checked against the PC runtime's own figures.
#include "console/random.hpp"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(RandomGenerator, WorkedValuesAt123456_78) {
    RandomGenerator random;
    random.reseed({12, 34, 56, 78});
    // The last two fields fill the seed's upper half and the first two its lower: (56 * 256 + 78)
    // * 65536 + 12 * 256 + 34.
    EXPECT_EQ(random.seed(), 944639010U);
    struct Case {
        std::uint16_t n;
        std::uint16_t draw;
    };
    // A draw steps the seed, so each case reseeds first. The results fit the stepped seed's upper
    // 16 bits modulo n: 3369583787 / 65536 gives 51415, which leaves 1 for 6 and 0 for 5.
    for (const auto& c : {Case{6, 1}, Case{5, 0}, Case{4, 3}, Case{2, 1}}) {
        random.reseed({12, 34, 56, 78});
        EXPECT_EQ(random.below(c.n), c.draw) << "random_below(" << c.n << ")";
        EXPECT_EQ(random.seed(), 3369583787U);
    }
}

TEST(RandomGenerator, SeedWrapsModulo2To32AndZeroRangeGivesZero) {
    RandomGenerator random;
    random.reseed({23, 59, 59, 99});
    const std::uint32_t seed = random.seed();
    EXPECT_EQ(seed, (59U * 256 + 99) * 65536 + 23U * 256 + 59);
    EXPECT_EQ(random.below(0), 0);
    // The product needs more than 32 bits; unsigned arithmetic keeps the low 32.
    EXPECT_EQ(random.seed(), seed * 134775813U + 1U) << "a draw of 0 still steps the seed";
    EXPECT_EQ(random.below(1), 0);
}

TEST(RandomGenerator, SameTimeOfDayGivesTheSameDraws) {
    RandomGenerator a;
    RandomGenerator b;
    a.reseed({8, 1, 2, 3});
    b.reseed({8, 1, 2, 3});
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.below(1000), b.below(1000));
    }
}

}  // namespace
}  // namespace console
