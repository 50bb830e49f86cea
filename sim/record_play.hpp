// play_record: a record played to its end on the sim in virtual time, for a list that keeps only the
// entries that a game really made. The whole game runs again from the record's start, keys and clock
// readings, its checkpoints compared as it goes; nothing of the machine is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "sim/sim.hpp"

namespace sim {

// How much a record may cost. A record over it is not played at all.
struct RecordBudget {
    SimMs most_game_ms = 24LL * 60 * 60 * 1000;  // the record's end on the game's clock
    std::size_t most_keys = 100'000;             // keys and Ctrl-Breaks
};

// What the game added to the list.
struct ListEntry {
    std::string name;  // as typed, in CP437
    std::int16_t weight = 0;

    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

struct RecordPlay {
    enum class Outcome {
        agreed,       // the game ended as the record says, every checkpoint the same
        parted,       // the game parted from the record: see `parting`
        unchecked,    // the game ended, but the record (of format 1) has no checkpoints to compare
        over_budget,  // not played, or stopped: the record asks for more than the budget
    };
    Outcome outcome = Outcome::over_budget;
    std::optional<int> status;                // the game's exit status (out_of_step_status when parted)
    std::optional<ListEntry> entry;           // the entry the game appended, if it appended one
    std::optional<console::Parting> parting;  // the first checkpoint where game and record differ

    friend bool operator==(const RecordPlay&, const RecordPlay&) = default;
};

// Test output: each in words.
void PrintTo(RecordPlay::Outcome outcome, std::ostream* out);
void PrintTo(const RecordPlay& play, std::ostream* out);

// Plays `record` with `program` (core::run_game for the game) on a fresh sim whose "enkka.dat" is
// `list` (the list's text as the game reads it, which decides nothing but what the list screen
// shows), in virtual time, to the record's end. A list server keeps `entry` only when `outcome` is
// agreed. Never throws for anything a record says; the program's own faults propagate.
RecordPlay play_record(const console::GameRecord& record, std::string_view list,
                       const std::function<void(console::Console&)>& program,
                       const RecordBudget& budget = {});

}  // namespace sim
