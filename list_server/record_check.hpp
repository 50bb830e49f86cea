// The check of a posted record: the game replayed on the sim in virtual time, within a budget, each
// of the record's checkpoints compared with what the game shows, and the list entry that its end
// added, or the reason there is none. The entry is always the replay's: nothing the poster says
// about a name or a weight is kept unless the game showed it too.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "console/game_record.hpp"

namespace list_server {

// A line of the list as the game wrote it: the name, " Painolla " and the weight, in CP437.
struct ListEntry {
    std::string name;
    int weight = 0;
    std::string line;  // without its CR LF

    friend bool operator==(const ListEntry&, const ListEntry&) = default;
};

struct CheckedRecord {
    std::string text;  // the record as its own file would hold it, whatever line ends it came with
    ListEntry entry;
};

struct Refusal {
    enum class Kind {
        bad_record,    // not a record this game can play: the line and what is wrong there
        no_entry,      // the game ends without a line in the list
        out_of_step,   // the replay and the record part: where, and what each says
        unchecked,     // a record without checkpoints (format 1): it cannot prove its entry
        wrong_moment,  // played at a moment the site cannot believe: later than now, too long ago,
                       // or on no day the record names
        over_budget,   // a longer game than any the site replays
        held_time,  // every draw seeded with one time of day (the page's ?time=): the player chose the dice
    };
    Kind kind;
    std::string message;  // one line, for the poster
};

struct CheckLimits {
    // The longest game on its own clock that is replayed: thirty menus take well under an hour.
    console::GameMs longest_game_ms = 3LL * 60 * 60 * 1000;
    // How long after its start a game may still be posted: a game played offline waits for a
    // connection.
    std::chrono::hours oldest{24 * 30};
    // Games whose draws were all held at one time of day are taken too (tests and demonstrations).
    bool take_held = false;
};

// When a game began, as its record's start names it: the moment in UTC.
using StartMoment = std::chrono::sys_seconds;

// The record replayed, and the entry it ends with; or why it is refused. `now` is the moment of the
// post.
std::variant<CheckedRecord, Refusal> check_record(std::string_view text, StartMoment now,
                                                  const CheckLimits& limits = {});

// The moment in UTC of a start at `start` on the local `date`; none where the date is no day of the
// calendar.
std::optional<StartMoment> start_moment(const console::TimeOfDay& start, const console::LocalDate& date);

// One step of the check on its own: whether a game begun at `started` may be posted `now`.
std::optional<Refusal> moment_refusal(StartMoment started, StartMoment now, const CheckLimits& limits);

}  // namespace list_server
