// check_record: parse, the moment, the budget, the replay on the sim, the steps compared, and the
// entry read from what the game appended to its list.
#include "list_server/record_check.hpp"

#include <charconv>
#include <exception>

#include "core/game.hpp"
#include "list_server/seed_list.hpp"
#include "sim/sim.hpp"
#include "sim/stops.hpp"

namespace list_server {

namespace {

constexpr std::string_view list_name = "enkka.dat";
constexpr std::string_view weight_mark = " Painolla ";

Refusal refusal(Refusal::Kind kind, std::string message) { return Refusal{kind, std::move(message)}; }

// The one line the game appended: the name, the mark and the weight's digits, then CR LF.
std::optional<ListEntry> entry_of(std::string_view appended) {
    if (appended.size() < 2 || !appended.ends_with("\r\n")) {
        return std::nullopt;
    }
    const std::string_view line = appended.substr(0, appended.size() - 2);
    if (line.find("\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    // The name may hold the mark itself: the weight follows its last one.
    const std::size_t mark = line.rfind(weight_mark);
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = line.substr(mark + weight_mark.size());
    int weight = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), weight);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return ListEntry{std::string(line.substr(0, mark)), weight, std::string(line)};
}

}  // namespace

std::optional<Refusal> moment_refusal(std::optional<StartMoment> started, StartMoment now,
                                      const CheckLimits& limits) {
    if (!started) {
        return std::nullopt;
    }
    // A minute of grace for a clock that runs a little ahead of the site's.
    if (*started > now + std::chrono::minutes(1)) {
        return refusal(Refusal::Kind::wrong_moment, "the record says the game began later than now");
    }
    if (*started < now - limits.oldest) {
        return refusal(Refusal::Kind::wrong_moment, "the game began more than " +
                                                        std::to_string(limits.oldest.count() / 24) +
                                                        " days ago: too long ago for the list");
    }
    return std::nullopt;
}

std::variant<CheckedRecord, Refusal> check_record(std::string_view text, StartMoment now,
                                                  const CheckLimits& limits) {
    // 1. A record this game can play.
    auto parsed = console::parse_record(text);
    if (const auto* error = std::get_if<console::RecordError>(&parsed)) {
        return refusal(Refusal::Kind::bad_record, error->message());
    }
    const console::GameRecord record = std::get<console::GameRecord>(std::move(parsed));

    // 2. The game's own dice: a game whose every draw had one seed (the page's ?time=) is a
    // demonstration, its dice the player's choice.
    if (record.held && !limits.take_held) {
        return refusal(Refusal::Kind::held_time, "every draw of the game was held at one time of day");
    }

    // 3. Played at a moment the site can believe. Records that name their start's date and UTC
    // offset are checked here; until then a record names only a time of day, and passes.
    if (auto wrong = moment_refusal(std::nullopt, now, limits)) {
        return *wrong;
    }

    // 4. The budget: the virtual clock stops the replay at the longest game, so no record costs
    // more than that game's turns.
    if (record.end_ms > limits.longest_game_ms) {
        return refusal(Refusal::Kind::over_budget, "the game is longer than any the list replays");
    }

    // 5. The replay, on the list as it ships, so the entry is the one line the game appends.
    sim::Sim sim(sim::SimOptions{.start = record.start, .time_limit_ms = limits.longest_game_ms});
    sim.files().put(std::string(list_name), std::string(seed_list()));
    sim::SimRun run;
    try {
        run = sim::replay_on_sim(sim, record, core::run_game);
    } catch (const sim::SimStalled&) {
        return refusal(Refusal::Kind::out_of_step, "the replay waits for a key the record never gives");
    } catch (const std::exception& fault) {
        return refusal(Refusal::Kind::out_of_step, std::string("the replay failed: ") + fault.what());
    }

    // 6. In step: the replay took every key at the record's moment and ended as the record says.
    // (Records that carry checkpoints compare each one here as well.)
    if (!run.status) {
        return refusal(Refusal::Kind::over_budget, "the game does not end within the list's budget");
    }
    // The console keeps no word of a held time of day (the edition that held it writes that), and
    // the replay seeded every draw as the record says.
    run.record.held = record.held;
    if (run.record != record) {
        return refusal(Refusal::Kind::out_of_step,
                       "the record and the game part: the replay takes other keys");
    }
    if (*run.status != record.status) {
        return refusal(Refusal::Kind::out_of_step, "the record and the game part: the game ends otherwise");
    }

    // 7. The entry: what the game appended to the list.
    const std::string& after = sim.files().contents(std::string(list_name));
    const std::string_view appended = std::string_view(after).substr(seed_list().size());
    if (appended.empty()) {
        return refusal(Refusal::Kind::no_entry, "the game ends without an entry in the list");
    }
    auto entry = entry_of(appended);
    if (!entry) {
        return refusal(Refusal::Kind::no_entry, "the game's entry is not a line of the list");
    }
    return CheckedRecord{console::record_text(record), std::move(*entry)};
}

}  // namespace list_server
