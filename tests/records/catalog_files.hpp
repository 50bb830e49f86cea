// The files of the catalog of recorded games, for its tests.
#pragma once

#include <filesystem>
#include <string>

#include "console/game_record.hpp"

namespace catalog {

inline const std::filesystem::path folder = PALLEROKAMU_RECORDS;

// A file's bytes; empty when it cannot be read.
std::string file_text(const std::filesystem::path& path);

// The list that the game is given, as shipped.
const std::string& shipped_list();

// A record's text read back (a failure is the test's, with what is wrong), by path or by its name
// in the catalog.
console::GameRecord parsed(const std::string& text);
console::GameRecord catalog_record(const std::string& name);

}  // namespace catalog
