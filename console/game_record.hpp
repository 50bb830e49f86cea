// A recorded game: the time of day it started at and every key with the moment on the game's clock
// at which the game took it, written as a small text file (docs/RECORDS.md) and read back with a
// line-numbered answer for anything wrong in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/cp437.hpp"
#include "console/random.hpp"

namespace console {

// Milliseconds on the game's clock: the pauses at their length and the key waits as long as they
// took, from the start of the program.
using GameMs = std::int64_t;

// The version of the game, which every record names.
std::string_view game_version();

// The time of day `ms` after `start`, round the clock: what the clock seeds a draw with then.
TimeOfDay time_after(const TimeOfDay& start, GameMs ms);

struct RecordedKey {
    GameMs at_ms = 0;
    std::optional<Byte> key;  // empty: Ctrl-Break

    friend bool operator==(const RecordedKey&, const RecordedKey&) = default;
};

struct GameRecord {
    std::string version{game_version()};  // the game that played it
    TimeOfDay start;
    bool held = false;              // every draw was seeded with the start's time of day (a page's ?time=)
    std::vector<RecordedKey> keys;  // in the order taken, at moments that never go back
    GameMs end_ms = 0;              // the game's clock when it ended
    int status = 0;                 // how it ended: its exit status

    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The file's text of a record.
std::string record_text(const GameRecord& record);

// What is wrong with a text that is not a record this game can play: the line (from 1; 0 for the
// text as a whole) and what is wrong there, in one line.
struct RecordError {
    int line = 0;
    std::string what;

    std::string message() const;
};

// A record from its file's text, or what is wrong with it. A record of a newer format or from a
// newer version of the game is refused as such.
std::variant<GameRecord, RecordError> parse_record(std::string_view text);

// The largest record file that is read at all: a day of key repeat is well under it.
inline constexpr std::size_t largest_record_bytes = 16U << 20U;

}  // namespace console
