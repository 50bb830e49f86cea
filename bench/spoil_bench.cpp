// spoil_bench: how a rhythmic player's meals spoil, as the seed of each draw comes from one clock or
// another. The player closes each screen at once and types the meal's digit a fixed time (5 to 15
// s, a rhythm a game) into each turn's scene, meals cycling spaghetti, meat, beer (so that nobody
// dies); the spaghetti and the meat, each spoiled one draw in four, are counted. Each game is
// played whole on the sim with the draws seeded
// - by the game's clock to the hundredth, which moves only by pauses and key waits (the rhythm
//   repeats on it): how the game drew before;
// - by the game's clock as the PC's timer shows it, in steps of its 18.2 Hz tick: the PC, and the
//   game on a machine whose clock never runs ahead of the game's;
// - by the machine's wall clock as the PC's timer shows it, which drawing and late wake-ups move on:
//   the game now, on a quiet machine, a loaded one and a terminal over a network;
// and the same count of meals drawn independently. Usage: spoil_bench [STARTS_PER_RHYTHM]; prints
// "name value" lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/game.hpp"
#include "sim/sim.hpp"

namespace {

using console::Instant;
using console::KeyQueue;

constexpr Instant ns_per_ms = 1'000'000;
constexpr int meals_counted = 12;  // the spoilable meals of a game
constexpr std::array<console::Byte, 3> meal_cycle = {'2', '3', '5'};

struct GameEnough {};  // the player has had the meals counted

// The rhythmic player over the sim's screen and keys.
class Player final : public console::Display {
public:
    // The title and the start's key at 5.41 s, as the catalog's games begin.
    Player(sim::Sim& sim, Instant rhythm_ns)
        : sim_(sim), rhythm_ns_(rhythm_ns), digit_due_(start_ns + rhythm_ns) {
        sim.keys_at(start_ns / ns_per_ms, "\rx");
    }

    void present(const console::Screen& screen) override { sim_.present(screen); }
    void bell() override { sim_.bell(); }
    bool take_break() override { return sim_.take_break(); }
    void collect(KeyQueue& keys) override {
        sim_.collect(keys);
        type_the_digit_when_due(keys);
    }
    void wait(KeyQueue& keys, Instant deadline) override {
        if (deadline == console::no_deadline) {
            answer_the_key_read(keys);
            return;
        }
        sim_.wait(keys, digit_due_ ? std::min(deadline, *digit_due_) : deadline);
        type_the_digit_when_due(keys);
    }

private:
    static constexpr Instant start_ns = 5410 * ns_per_ms;

    // The game waits for a key: a screen closes at once, and the digit follows a rhythm later, in
    // the next turn's scene.
    void answer_the_key_read(KeyQueue& keys) {
        if (digits_typed_ >= meals_counted * 3 / 2 + 1) {
            throw GameEnough{};
        }
        keys.push('x');
        if (!digit_due_) {
            digit_due_ = sim_.now() + rhythm_ns_;
        }
    }
    void type_the_digit_when_due(KeyQueue& keys) {
        if (digit_due_ && sim_.now() >= *digit_due_) {
            keys.push(meal_cycle[digits_typed_++ % meal_cycle.size()]);
            digit_due_.reset();
        }
    }

    sim::Sim& sim_;
    Instant rhythm_ns_;
    std::size_t digits_typed_ = 0;
    std::optional<Instant> digit_due_;
};

enum class Seed { game_clock, pc_tick, wall_clock };

// A machine the game runs on: how late it wakes and how long it draws.
struct Machine {
    const char* name;
    Instant wake_delay_ns;
    Instant wake_jitter_ns;
    Instant drawing_ns;
    Instant drawing_jitter_ns;
};
// A terminal on the machine itself, quiet; the same machine loaded; a terminal over a network.
constexpr std::array<Machine, 3> machines = {{
    {"quiet", 50'000, 500'000, 200'000, 300'000},
    {"loaded", 200'000, 5'000'000, 1'000'000, 4'000'000},
    {"ssh", 200'000, 2'000'000, 2'000'000, 40'000'000},
}};

// The draws' clock: the sim's own (the wall clock), or one made of the game's clock.
class SeedClock final : public console::Clock {
public:
    SeedClock(sim::Sim& sim, Seed seed, console::TimeOfDay start) : sim_(sim), seed_(seed), start_(start) {}
    void follow(const console::Console& con) { con_ = &con; }

    Instant now() override { return sim_.now(); }
    console::TimeOfDay time_of_day() override {
        if (seed_ == Seed::wall_clock || con_ == nullptr) {
            return sim_.time_of_day();
        }
        const console::GameMs ms = con_->game_ms();
        if (seed_ == Seed::game_clock) {
            return console::time_after(start_, ms);
        }
        // The PC's clock counts ticks of 65536 / 1193182 s since midnight.
        const auto at_ms = [](const console::TimeOfDay& t) {
            return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10LL;
        };
        constexpr double tick_ms = 65536.0 * 1000.0 / console::pit_clock_hz;
        const double since_midnight = static_cast<double>(at_ms(start_) + ms);
        const auto ticked = static_cast<console::GameMs>(
            static_cast<double>(static_cast<long long>(since_midnight / tick_ms)) * tick_ms);
        return console::time_after({0, 0, 0, 0}, ticked);
    }

private:
    sim::Sim& sim_;
    Seed seed_;
    console::TimeOfDay start_;
    const console::Console* con_ = nullptr;
};

// Whether each counted meal spoiled, in order.
// A bench game ends when enough meals are counted, when the game itself ends or at the time
// limit: what it spoiled until then is counted the same whichever came first.
void play_to_an_end(console::Console& con) {
    try {
        core::run_game(con);
    } catch (const GameEnough&) {
        return;
    } catch (const console::ProgramExit&) {
        return;
    } catch (const sim::SimTimeLimit&) {
        return;
    }
}

std::vector<bool> spoiled_meals(Seed seed, const Machine& machine, console::TimeOfDay start,
                                Instant rhythm_ns) {
    sim::Sim sim(sim::SimOptions{.start = start,
                                 .time_limit_ms = 3LL * 60 * 60 * 1000,
                                 .wake_delay_ns = machine.wake_delay_ns,
                                 .wake_jitter_ns = machine.wake_jitter_ns,
                                 .drawing_ns = machine.drawing_ns,
                                 .drawing_jitter_ns = machine.drawing_jitter_ns});
    sim.files().put("enkka.dat", "Enkkalista\r\n");
    Player player(sim, rhythm_ns);
    SeedClock clock(sim, seed, start);
    console::Console con(player, sim, clock, sim.files());
    clock.follow(con);
    if (seed == Seed::game_clock) {
        con.hold_time_of_day();  // a held time is taken as the clock gives it, to the hundredth
    }
    play_to_an_end(con);
    std::vector<bool> spoiled;
    for (const console::Checkpoint& checkpoint : con.record(0).checkpoints) {
        if (checkpoint.kind == console::Checkpoint::Kind::meal && checkpoint.meal != '5' - '0' &&
            spoiled.size() < meals_counted) {
            spoiled.push_back(checkpoint.spoiled);
        }
    }
    return spoiled;
}

struct Tally {
    long games = 0;
    long meals = 0;
    long spoiled = 0;
    long after_spoiled = 0;          // meals that follow a spoiled one
    long spoiled_after_spoiled = 0;  // and spoiled too
    long six_at_the_start = 0;       // games that begin with six spoiled meals in a row
    long six_anywhere = 0;           // games with six spoiled meals in a row somewhere
    long longest_run = 0;

    void add(const std::vector<bool>& meals_of_a_game) {
        ++games;
        long run = 0;
        long longest = 0;
        for (std::size_t i = 0; i < meals_of_a_game.size(); ++i) {
            ++meals;
            if (i > 0 && meals_of_a_game[i - 1]) {
                ++after_spoiled;
                spoiled_after_spoiled += meals_of_a_game[i] ? 1 : 0;
            }
            run = meals_of_a_game[i] ? run + 1 : 0;
            longest = std::max(longest, run);
            spoiled += meals_of_a_game[i] ? 1 : 0;
        }
        six_at_the_start +=
            meals_of_a_game.size() >= 6 && std::all_of(meals_of_a_game.begin(), meals_of_a_game.begin() + 6,
                                                       [](bool b) { return b; })
                ? 1
                : 0;
        six_anywhere += longest >= 6 ? 1 : 0;
        longest_run = std::max(longest_run, longest);
    }

    void print(const std::string& name_text) const {
        const char* name = name_text.c_str();
        std::printf("%s_games %ld\n%s_meals %ld\n", name, games, name, meals);
        std::printf("%s_spoiled_share %.3f\n", name,
                    static_cast<double>(spoiled) / static_cast<double>(meals));
        std::printf("%s_spoiled_after_spoiled %.3f\n", name,
                    after_spoiled > 0
                        ? static_cast<double>(spoiled_after_spoiled) / static_cast<double>(after_spoiled)
                        : 0.0);
        std::printf("%s_six_spoiled_at_the_start %ld\n%s_six_spoiled_in_a_row %ld\n%s_longest_run %ld\n",
                    name, six_at_the_start, name, six_anywhere, name, longest_run);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const long starts = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 80;
    std::mt19937 starts_drawn(20270104);  // the same starts every run
    std::uniform_int_distribution<int> hundredths_of_a_day(0, 24 * 60 * 60 * 100 - 1);
    std::bernoulli_distribution a_quarter(0.25);
    std::mt19937 independent(1);
    Tally by_game_clock;
    Tally by_pc_tick;
    std::array<Tally, machines.size()> by_wall_clock;
    Tally drawn_apart;
    for (int tenth = 50; tenth <= 150; tenth += 5) {  // rhythms of 5 to 15 s, every half second
        const Instant rhythm_ns = tenth * 100 * ns_per_ms;
        for (long i = 0; i < starts; ++i) {
            const int h = hundredths_of_a_day(starts_drawn);
            const console::TimeOfDay start{h / 360000, h / 6000 % 60, h / 100 % 60, h % 100};
            const std::vector<bool> by_game = spoiled_meals(Seed::game_clock, machines[0], start, rhythm_ns);
            by_game_clock.add(by_game);
            by_pc_tick.add(spoiled_meals(Seed::pc_tick, machines[0], start, rhythm_ns));
            for (std::size_t m = 0; m < machines.size(); ++m) {
                by_wall_clock[m].add(spoiled_meals(Seed::wall_clock, machines[m], start, rhythm_ns));
            }
            std::vector<bool> apart(by_game.size());
            std::generate(apart.begin(), apart.end(), [&] { return a_quarter(independent); });
            drawn_apart.add(apart);
        }
    }
    by_game_clock.print("game_clock");
    by_pc_tick.print("pc_tick");
    for (std::size_t m = 0; m < machines.size(); ++m) {
        by_wall_clock[m].print(std::string("wall_clock_") + machines[m].name);
    }
    drawn_apart.print("independent");
    return 0;
}
