// A soak: thousands of whole games on the sim with random keys at random times over random
// high-score files. Each must end through one of the known ends, and leave the file well formed:
// its old bytes kept but for a trailing end-of-text mark and its padding, and at most one whole
// entry after them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/game.hpp"
#include "core_sim.hpp"
#include "sim/append_oracle.hpp"

namespace core {
namespace {

constexpr int games = 2000;
// A game nobody feeds well runs on for ever: after this much play it is stopped.
constexpr sim::SimMs play_limit_ms = 4LL * 60 * 60 * 1000;

// An entry: a name of at most ten characters, " Painolla ", a weight above 200 and a line end.
bool is_entry(const std::string& text) {
    const std::string middle = " Painolla ";
    const std::size_t at = text.rfind(middle);
    if (at == std::string::npos || at > 10 || text.size() < 2 || text.substr(text.size() - 2) != "\r\n") {
        return false;
    }
    const std::string weight = text.substr(at + middle.size(), text.size() - 2 - at - middle.size());
    return !weight.empty() && weight.find_first_not_of("0123456789") == std::string::npos &&
           std::stoi(weight) > 200;
}

std::string random_file(std::mt19937& random) {
    static const std::string pieces[] = {
        "Enkkalista\r\n", "A Painolla 300\r\n", "\x1a", std::string(1, '\0'), "\r", "\n", "x", "Ä",
        "abcdefghij"};
    std::string file;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
        file += random() % 8 == 0 ? std::string(1, static_cast<char>(random()))
                                  : pieces[random() % std::size(pieces)];
    }
    return file;
}

TEST(Soak, WholeGamesWithRandomKeysAndFilesEndWellAndLeaveAWellFormedFile) {
    std::mt19937 random(20240601);
    int ended[256] = {};
    int stopped = 0;  // at the play limit, or waiting for a key
    int waiting = 0;
    for (int game = 0; game < games; ++game) {
        const bool missing = random() % 16 == 0;
        const std::string before = random_file(random);
        sim::SimOptions options;
        options.start = {static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                         static_cast<int>(random() % 60), static_cast<int>(random() % 100)};
        options.time_limit_ms = play_limit_ms;
        sim::Sim sim(options);
        if (!missing) {
            sim.files().put("enkka.dat", before);
        }
        // Keys now and then: digits (meals) most, Enter, letters, a rare Ctrl-Break.
        sim::SimMs at = 0;
        const int keys = static_cast<int>(random() % 400);
        for (int k = 0; k < keys; ++k) {
            at += static_cast<sim::SimMs>(random() % 8000);
            const unsigned pick = random() % 1000;
            if (pick == 0) {
                sim.break_at(at);
            } else if (pick < 100) {
                sim.key_at(at, '\r');
            } else if (pick < 700) {
                sim.key_at(at, static_cast<console::Byte>('1' + random() % 5));
            } else {
                sim.key_at(at, static_cast<console::Byte>(random()));
            }
        }
        for (int k = 0; k < 40; ++k) {  // then meals, a name and the last Enter, for most games to end
            at += 20'000;
            sim.key_at(at, k % 2 == 0 ? '3' : '\r');
        }
        SCOPED_TRACE("game " + std::to_string(game));
        sim::SimRun run;
        try {
            run = sim::run_on_sim(sim, core::run_game);
        } catch (const sim::SimStalled&) {
            ++waiting;  // the game waits for a key that the script never gives, as it should
        }
        if (!run.status) {
            ++stopped;
        } else {
            ASSERT_TRUE(*run.status == 0 || *run.status == 255 || (*run.status == 2 && missing))
                << *run.status;
            ++ended[*run.status];
        }
        if (missing) {
            EXPECT_FALSE(sim.files().has("enkka.dat"));
            continue;
        }
        const std::string after = sim.files().contents();
        if (after != before) {
            const std::string kept = sim::kept_by_append(before);
            ASSERT_EQ(after.substr(0, kept.size()), kept);
            ASSERT_TRUE(is_entry(after.substr(kept.size())))
                << ::testing::PrintToString(after.substr(kept.size()));
        }
    }
    std::printf(
        "%d games: %d lists, %d Ctrl-Breaks, %d missing files, %d stopped (%d of them waiting for a key)\n",
        games, ended[0], ended[255], ended[2], stopped, waiting);
    EXPECT_GT(ended[0], games / 10);
}

}  // namespace
}  // namespace core
