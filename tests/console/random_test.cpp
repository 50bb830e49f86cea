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

// The PC's clock shows the time of its last timer tick, 65536 / 1193182 s apart from midnight.
TEST(PcClock, ShowsTheTimeOfDayOfItsLastTick) {
    struct Case {
        TimeOfDay read;
        TimeOfDay shown;
    };
    for (const Case& c : {Case{{0, 0, 0, 0}, {0, 0, 0, 0}}, Case{{0, 0, 0, 5}, {0, 0, 0, 0}},
                          Case{{0, 0, 0, 6}, {0, 0, 0, 6}}, Case{{0, 0, 0, 12}, {0, 0, 0, 11}},
                          Case{{0, 0, 1, 0}, {0, 0, 0, 99}}, Case{{23, 59, 59, 95}, {23, 59, 59, 91}},
                          Case{{23, 59, 59, 99}, {23, 59, 59, 97}}}) {
        EXPECT_EQ(pc_clock_time(c.read), c.shown)
            << c.read.hour << ":" << c.read.minute << ":" << c.read.second << "." << c.read.hundredths;
    }
    // Over the whole day: never later than the time read, less than a tick earlier, and a time
    // shown is shown as itself.
    for (int h = 0; h < 24 * 60 * 60 * 100; h += 7) {
        const TimeOfDay read{h / 360000, h / 6000 % 60, h / 100 % 60, h % 100};
        const TimeOfDay shown = pc_clock_time(read);
        const int at = ((shown.hour * 60 + shown.minute) * 60 + shown.second) * 100 + shown.hundredths;
        ASSERT_LE(at, h);
        ASSERT_GT(at, h - 6);
        ASSERT_EQ(pc_clock_time(shown), shown) << h;
    }
}

}  // namespace
}  // namespace console
