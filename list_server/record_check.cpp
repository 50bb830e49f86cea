// check_record: parse, the dice, the moment, then the game played on the sim with its checkpoints
// compared; the entry is the one the replay found.
#include "list_server/record_check.hpp"

#include <exception>

#include "core/game.hpp"
#include "list_server/seed_list.hpp"
#include "sim/record_play.hpp"

namespace list_server {

namespace {

constexpr std::string_view weight_mark = " Painolla ";

Refusal refusal(Refusal::Kind kind, std::string message) { return Refusal{kind, std::move(message)}; }

// A record of format 1 holds only keys, so a replay cannot tell whether it plays the game that was
// recorded, nor whether the entry it reaches is that game's.
Refusal unchecked() {
    return refusal(Refusal::Kind::unchecked,
                   "a record of format 1 has no checkpoints, so it cannot prove its entry");
}

// The line the game appends for an entry: the name, the mark and the weight's digits.
ListEntry list_entry(const sim::ListEntry& found) {
    return ListEntry{found.name, found.weight,
                     found.name + std::string(weight_mark) + std::to_string(found.weight)};
}

}  // namespace

std::optional<StartMoment> start_moment(const console::TimeOfDay& start, const console::LocalDate& date) {
    const std::chrono::year_month_day day{std::chrono::year{date.year},
                                          std::chrono::month{static_cast<unsigned>(date.month)},
                                          std::chrono::day{static_cast<unsigned>(date.day)}};
    if (!day.ok()) {
        return std::nullopt;
    }
    return StartMoment{std::chrono::sys_days{day}} + std::chrono::hours{start.hour} +
           std::chrono::minutes{start.minute - date.utc_offset_minutes} + std::chrono::seconds{start.second};
}

std::optional<Refusal> moment_refusal(StartMoment started, StartMoment now, const CheckLimits& limits) {
    // A minute of grace for a clock that runs a little ahead of the site's.
    if (started > now + std::chrono::minutes(1)) {
        return refusal(Refusal::Kind::wrong_moment, "the record says the game began later than now");
    }
    if (started < now - limits.oldest) {
        return refusal(Refusal::Kind::wrong_moment, "the game began more than " +
                                                        std::to_string(limits.oldest.count() / 24) +
                                                        " days ago: too long ago for the list");
    }
    return std::nullopt;
}

std::variant<CheckedRecord, Refusal> check_record(std::string_view text, StartMoment now,
                                                  const CheckLimits& limits) {
    // 1. A record this game can play, and one that can prove its entry.
    auto parsed = console::parse_record(text);
    if (const auto* error = std::get_if<console::RecordError>(&parsed)) {
        return refusal(Refusal::Kind::bad_record, error->message());
    }
    const console::GameRecord record = std::get<console::GameRecord>(std::move(parsed));
    if (record.format < 2) {
        return unchecked();
    }

    // 2. The game's own dice: a game whose every draw had one seed (the page's ?time=) is a
    // demonstration, its dice the player's choice.
    if (record.held && !limits.take_held) {
        return refusal(Refusal::Kind::held_time, "every draw of the game was held at one time of day");
    }

    // 3. Played at a moment the site can believe: the start's date and offset from UTC.
    if (!record.date) {
        return refusal(Refusal::Kind::wrong_moment,
                       "the record does not say on which day the game was played");
    }
    // A held time of day is the dice's, not the clock's: such a game names only its day, and is
    // taken as begun when that day began.
    const auto started = start_moment(record.held ? console::TimeOfDay{} : record.start, *record.date);
    if (!started) {
        return refusal(Refusal::Kind::wrong_moment, "the record's date is not a day of the calendar");
    }
    if (auto wrong = moment_refusal(*started, now, limits)) {
        return *wrong;
    }

    // 4. The game played again on the list as it ships, within the budget, every checkpoint
    // compared as it goes.
    sim::RecordPlay play;
    try {
        play = sim::play_record(record, seed_list(), core::run_game,
                                sim::RecordBudget{.most_game_ms = limits.longest_game_ms});
    } catch (const std::exception& fault) {
        return refusal(Refusal::Kind::out_of_step, std::string("the replay failed: ") + fault.what());
    }
    switch (play.outcome) {
        case sim::RecordPlay::Outcome::agreed:
            break;
        case sim::RecordPlay::Outcome::parted:
            return refusal(Refusal::Kind::out_of_step,
                           play.parting ? play.parting->line() : "the record and the game part");
        case sim::RecordPlay::Outcome::unchecked:
            return unchecked();
        case sim::RecordPlay::Outcome::over_budget:
            return refusal(Refusal::Kind::over_budget, "the game is longer than any the list replays");
    }

    // 5. The entry: what the game appended to the list, as its checkpoint agreed.
    if (!play.entry) {
        return refusal(Refusal::Kind::no_entry, "the game ends without an entry in the list");
    }
    return CheckedRecord{console::record_text(record), list_entry(*play.entry)};
}

}  // namespace list_server
