// A recorded game: the time of day it started at, every key with the moment on the game's clock
// at which the game took it, what the clock said at a draw where it differed from the game's
// clock, and what the game showed at the moments that matter (its checkpoints), written as a small
// text file (docs/RECORDS.md) and read back with a line-numbered answer for anything wrong in it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/backend.hpp"
#include "console/cp437.hpp"
#include "console/random.hpp"
#include "console/recorded_keys.hpp"

namespace console {

// The version of the game, which every record names.
std::string_view game_version();

// The time of day `ms` after `start`, round the clock: what the game's clock says then.
TimeOfDay time_after(const TimeOfDay& start, GameMs ms);

// What the clock said at a draw, at a moment of the game's clock where some draw's reading differed
// from the game's clock: every draw of that moment, in order.
struct ClockReading {
    GameMs at_ms = 0;
    TimeOfDay time;

    friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

// What the game showed at a moment that matters, so that a replay can tell where it parts from it.
struct Checkpoint {
    enum class Kind {
        turn,   // the weight shown at the head of a turn
        meal,   // a meal: which one, whether it spoiled, and the weight after it
        entry,  // the entry added to the list: the name and the weight
    };
    GameMs at_ms = 0;
    Kind kind = Kind::turn;
    std::int16_t weight = 0;
    int meal = 0;          // a meal's number on the menu, from 1
    bool spoiled = false;  // a meal that spoiled
    std::string name;      // an entry's name, in CP437

    static Checkpoint turn(std::int16_t weight) { return with(Kind::turn, weight); }
    static Checkpoint meal_eaten(int meal, std::int16_t weight) { return with(Kind::meal, weight, meal); }
    static Checkpoint meal_spoiled(int meal, std::int16_t weight) {
        return with(Kind::meal, weight, meal, true);
    }
    static Checkpoint entry(std::string name, std::int16_t weight) {
        return with(Kind::entry, weight, 0, false, std::move(name));
    }
    static Checkpoint with(Kind kind, std::int16_t weight, int meal = 0, bool spoiled = false,
                           std::string name = {}) {
        Checkpoint checkpoint;
        checkpoint.kind = kind;
        checkpoint.weight = weight;
        checkpoint.meal = meal;
        checkpoint.spoiled = spoiled;
        checkpoint.name = std::move(name);
        return checkpoint;
    }

    friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
};

// The format of the records this game writes; it reads every one up to it.
inline constexpr int record_format = 2;

struct GameRecord {
    int format = record_format;           // format 1 has no readings and no checkpoints
    std::string version{game_version()};  // the game that played it
    TimeOfDay start;
    std::optional<LocalDate> date;  // the start's date and offset from UTC, where the clock gave one
    bool held = false;              // every draw was seeded with the start's time of day (a page's ?time=)
    RecordedKeys keys;              // in the order taken, at moments that never go back
    // Keys the game took past what a record holds: counted, not kept, from the moment of the first.
    std::uint64_t keys_left_out = 0;
    GameMs left_out_at_ms = 0;
    std::vector<ClockReading> readings;  // in the order read
    std::vector<Checkpoint> checkpoints;
    GameMs end_ms = 0;  // the game's clock when it ended
    int status = 0;     // how it ended: its exit status

    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The file's text of a record, in the format it was read in or made at.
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

// The most of a record's text that its key and Ctrl-Break lines may take, leaving 3 MiB for its
// other lines: the keys a game takes past it are counted, not kept, so that its record stays one
// that a replay reads.
inline constexpr std::size_t most_key_text_bytes = largest_record_bytes - (3U << 20U);
// The bytes that `key` takes in a key line: 1 as itself, 3 as %XX.
std::size_t key_text_bytes(Byte key);

// A time of day as a record writes it, HH:MM:SS.hh, read; nothing where it is not one.
std::optional<TimeOfDay> time_of_day_of_text(std::string_view text);

// The bytes of a text written as a record writes keys (a visible ASCII character other than % as
// itself, any other byte as %XX); nothing where the text is not so written.
std::optional<std::string> bytes_of_key_text(std::string_view text);

// A moment of the game's clock in seconds to the millisecond: "120.500 s".
std::string seconds_text(GameMs ms);

// What a checkpoint says, in a few words ("214 kg", "meal 2 spoiled, 184 kg").
std::string checkpoint_text(const Checkpoint& checkpoint);

// Where a replay parted from its record: at which turn (0 before the first), what the record says
// there and what the game did instead.
struct Parting {
    int turn = 0;
    std::string record_says;
    std::string game_did;

    // "the record and the game part at turn 12: the record says 214 kg, the game 209 kg"
    std::string line() const;
    friend bool operator==(const Parting&, const Parting&) = default;
};

// Test output: a record as its text, and the other parts in a line each.
void PrintTo(const GameRecord& record, std::ostream* out);
void PrintTo(const RecordedKey& key, std::ostream* out);
void PrintTo(const Checkpoint& checkpoint, std::ostream* out);
void PrintTo(const Parting& parting, std::ostream* out);
void PrintTo(const TimeOfDay& time, std::ostream* out);

}  // namespace console
