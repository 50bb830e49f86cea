// A record played to its end on the sim, its checkpoints compared.
#include "sim/record_play.hpp"

#include <algorithm>
#include <ostream>

namespace sim {

// Replays a record on a fresh Sim whose store holds the given list, then reduces the run to a
// status, an optional entry, an optional parting and an outcome. A record over budget, or a run
// that ends without a status, returns early with the result as it was constructed.
RecordPlay play_record(const console::GameRecord& record, std::string_view list,
                       const std::function<void(console::Console&)>& program, const RecordBudget& budget) {
    RecordPlay play;
    // Checked before the Sim is built, so an oversized record costs no replay. A record exactly at
    // either limit is still played.
    if (record.end_ms > budget.most_game_ms || record.keys.size() > budget.most_keys) {
        return play;
    }
    // The replay ends at the record's end; a moment more lets the game end by itself there.
    constexpr SimMs beyond_the_end_ms = 1000;
    Sim sim(SimOptions{.start = record.start, .time_limit_ms = record.end_ms + beyond_the_end_ms});
    sim.files().put("enkka.dat", std::string(list));
    const SimRun run = replay_on_sim(sim, record, program);
    if (!run.status) {
        return play;
    }
    play.status = run.status;
    play.parting = run.parting;
    const auto& passed = run.record.checkpoints;
    // The entry comes from the checkpoints this run passed, not from those in the given record;
    // the first of its kind counts.
    const auto entry = std::find_if(passed.begin(), passed.end(), [](const console::Checkpoint& checkpoint) {
        return checkpoint.kind == console::Checkpoint::Kind::entry;
    });
    if (entry != passed.end()) {
        play.entry = ListEntry{entry->name, entry->weight};
    }
    // A parting decides first, whatever the format; only without one does a format below 2 give
    // unchecked instead of agreed.
    play.outcome = run.parting         ? RecordPlay::Outcome::parted
                   : record.format < 2 ? RecordPlay::Outcome::unchecked
                                       : RecordPlay::Outcome::agreed;
    return play;
}

void PrintTo(RecordPlay::Outcome outcome, std::ostream* out) {
    switch (outcome) {
        case RecordPlay::Outcome::agreed:
            *out << "agreed";
            return;
        case RecordPlay::Outcome::parted:
            *out << "parted";
            return;
        case RecordPlay::Outcome::unchecked:
            *out << "unchecked";
            return;
        case RecordPlay::Outcome::over_budget:
            *out << "over budget";
            return;
    }
}

// The outcome is printed always, the other parts only when present.
void PrintTo(const RecordPlay& play, std::ostream* out) {
    PrintTo(play.outcome, out);
    if (play.status) {
        *out << ", status " << *play.status;
    }
    if (play.entry) {
        *out << ", entry \"" << console::to_utf8(play.entry->name) << "\" at " << play.entry->weight << " kg";
    }
    if (play.parting) {
        *out << ": " << play.parting->line();
    }
}

}  // namespace sim
