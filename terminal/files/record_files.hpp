// The record files of the terminal edition: the records of the last games kept in the player's own
// data folder, a record written where the player asks, and a record read back for a replay.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "console/game_record.hpp"

namespace terminal {

// How many records of past games are kept: the oldest goes when there are more.
inline constexpr std::size_t records_kept = 20;

// records in the data folder (data_folder.hpp), found as the player's own list is; none when there
// is no data folder.
std::optional<std::filesystem::path> records_folder(const char* xdg_data_home, const char* home);

// Writes `text` into `file` whole or not at all (a new file beside it, renamed over it): the
// failure, in words, or nothing.
std::optional<std::string> write_whole(const std::filesystem::path& file, const std::string& text);

// Keeps the record of a game that started at `started` in `folder` (created for the player
// alone), named by that moment in UTC and a number one past the folder's highest, and lets the
// first written go beyond records_kept (by their numbers; records without one go first, by their
// times): never the one just written.
std::optional<std::string> keep_record(const std::filesystem::path& folder, const console::GameRecord& record,
                                       std::time_t started);

// The record in `file`, or one line saying what is wrong: the file and, for a text that is not a
// record, the line. Every failure here names its file as shown_text shows a path.
std::variant<console::GameRecord, std::string> read_record(const std::filesystem::path& file);

}  // namespace terminal
