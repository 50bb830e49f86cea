// The compact key list of a record: every key, Ctrl-Break and moment comes back as it went in,
// whatever the gaps, the runs and the bytes next to a Ctrl-Break.
#include "console/recorded_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

struct KeysCase {
    std::string what;
    std::vector<RecordedKey> keys;

    friend void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.what; }
};

std::vector<RecordedKey> one_run(GameMs at, std::size_t count) {
    std::vector<RecordedKey> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys.push_back({at, static_cast<Byte>('a' + i % 26)});
    }
    return keys;
}

constexpr GameMs hundred_days_ms = 100LL * 24 * 60 * 60 * 1000;
const std::vector<KeysCase> keys_cases = {
    {"none", {}},
    {"one at the start", {{0, 'x'}}},
    {"a run longer than one byte counts", one_run(5410, 300)},
    {"each at its own moment", {{1, 'a'}, {2, 'b'}, {3, 'c'}, {1000, 'd'}}},
    {"gaps of one, two and more bytes",
     {{127, '1'}, {255, '2'}, {16'639, '3'}, {16'640, '4'}, {hundred_days_ms, '5'}, {1LL << 40, '6'}}},
    {"Ctrl-Breaks first, last, twice and among keys of their moment",
     {{0, std::nullopt}, {10, 'x'}, {10, std::nullopt}, {10, std::nullopt}, {10, 'y'}, {20, std::nullopt}}},
    {"the code 0 of an extended key beside a Ctrl-Break",
     {{5, 0}, {5, 72}, {5, std::nullopt}, {5, 0}, {9, std::nullopt}, {9, 0}}},
};

class RecordedKeysOf : public ::testing::TestWithParam<KeysCase> {};

TEST_P(RecordedKeysOf, GivesBackEveryKeyAtItsMomentInOrder) {
    RecordedKeys kept;
    for (const RecordedKey& key : GetParam().keys) {
        kept.push_back(key);
    }
    EXPECT_EQ(kept.size(), GetParam().keys.size());
    EXPECT_EQ(kept.empty(), GetParam().keys.empty());
    EXPECT_EQ(std::vector<RecordedKey>(kept.begin(), kept.end()), GetParam().keys);
    const RecordedKeys copy = kept;  // a copy reads the same and is equal
    EXPECT_EQ(std::vector<RecordedKey>(copy.begin(), copy.end()), GetParam().keys);
    EXPECT_EQ(copy, kept);
}

INSTANTIATE_TEST_SUITE_P(Keys, RecordedKeysOf, ::testing::ValuesIn(keys_cases));

// Two lists are equal exactly when their keys and moments are: a Ctrl-Break is not the code 0, a
// key a millisecond later is another, and a run split in two is not one run.
TEST(RecordedKeys, AreEqualOnlyWithTheSameKeysAtTheSameMoments) {
    const RecordedKeys keys = {{10, 'x'}, {10, 0}, {20, 'y'}};
    EXPECT_EQ(keys, (RecordedKeys{{10, 'x'}, {10, 0}, {20, 'y'}}));
    EXPECT_NE(keys, (RecordedKeys{{10, 'x'}, {10, std::nullopt}, {20, 'y'}}));
    EXPECT_NE(keys, (RecordedKeys{{10, 'x'}, {10, 0}, {21, 'y'}}));
    EXPECT_NE(keys, (RecordedKeys{{10, 'x'}, {11, 0}, {20, 'y'}}));
    EXPECT_NE(keys, (RecordedKeys{{10, 'x'}, {10, 0}}));
}

// The game's clock never goes back; a key said to come earlier than the last is taken at the
// last one's moment, so that the list's moments never go back either.
TEST(RecordedKeys, AKeyOfAnEarlierMomentIsTakenAtTheLast) {
    const RecordedKeys keys = {{50, 'a'}, {20, 'b'}, {60, std::nullopt}, {10, 'c'}};
    EXPECT_EQ(std::vector<RecordedKey>(keys.begin(), keys.end()),
              (std::vector<RecordedKey>{{50, 'a'}, {50, 'b'}, {60, std::nullopt}, {60, 'c'}}));
}

}  // namespace
}  // namespace console
