// The stage from the weight: nine tests in order, each on its own, the last that holds wins.
#pragma once

#include <array>
#include <cstdint>

namespace core {

struct StageTest {
    bool below;  // the test is weight < bound; otherwise weight > bound
    std::int16_t bound;
    std::int16_t stage;
};

// clang-format off
inline constexpr std::array<StageTest, 9> stage_tests = {{
    // Below  Bound  Stage
    {true,    50,    1},
    {false,   50,    2},
    {false,   100,   3},
    {false,   150,   4},
    {false,   200,   5},
    {false,   300,   6},
    {false,   400,   7},
    {false,   500,   8},
    {false,   550,   9},
}};
// clang-format on

// At exactly 50 kg no test holds, so the stage of the previous turn stays.
constexpr std::int16_t choose_stage(std::int16_t weight, std::int16_t previous_stage) {
    std::int16_t stage = previous_stage;
    for (const StageTest& test : stage_tests) {
        if (test.below ? weight < test.bound : weight > test.bound) {
            stage = test.stage;
        }
    }
    return stage;
}

static_assert(choose_stage(49, 9) == 1 && choose_stage(50, 2) == 2 && choose_stage(51, 1) == 2);
static_assert(choose_stage(551, 1) == 9 && choose_stage(-32768, 5) == 1);

}  // namespace core
