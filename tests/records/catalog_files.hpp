// The catalog of recorded games: its files, each record's game replayed on the sim as the files
// beside it show it, and the scripts the records are made from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/game_record.hpp"
#include "sim/sim.hpp"

namespace catalog {

inline const std::filesystem::path folder = PALLEROKAMU_RECORDS;

// A file's bytes; empty when it cannot be read.
std::string file_text(const std::filesystem::path& path);

// The list that the game is given, as shipped.
const std::string& shipped_list();

// A record of the catalog by its name; throws std::runtime_error with what is wrong in it.
console::GameRecord catalog_record(const std::string& name);

// Each picture the game showed: when, its mode, cursor and colours, then its 25 rows; a picture
// shown before is named by the moment it was first shown.
std::string screens_file(const std::vector<sim::Snapshot>& snapshots);
// Each tone change: its moment and frequency (0: silence).
std::string tones_file(const std::vector<sim::ToneChange>& tones);

// A record's game replayed on the sim over the shipped list.
struct Replayed {
    sim::SimRun run;
    std::vector<sim::Snapshot> snapshots;
    std::vector<sim::ToneChange> tones;
    std::string entry;  // what the game added to the list, as UTF-8
};
Replayed replayed(const console::GameRecord& record);

// What a catalog record is made from: the start on the sim and each key at the moment it is typed.
//     start 20:40:00.00
//     5410 %0Dx        a key line: milliseconds since the line before, and the keys typed then
//     break 300000     Ctrl-Break, milliseconds since the line before
//     until 900000     the sim's day ends here, milliseconds since the line before (a game left at
//                      its list waits for ever)
// Blank lines and lines that begin with # are let be.
struct Script {
    console::TimeOfDay start;
    std::vector<console::RecordedKey> keys;  // at the moments typed
    sim::SimMs until_ms = 0;
};
// The script of a text, or what is wrong with it ("line 3: ...").
std::variant<Script, std::string> parse_script(std::string_view text);
// The record of a script's game, played on the sim over the shipped list.
console::GameRecord record_of(const Script& script);

}  // namespace catalog
