// The list as it is answered: the game's own DOS file (the list as it ships, then each entry in the
// order kept, CP437, CR LF) and JSON of every entry with its record, kept up to date by reading
// only what was added since.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "list_server/list_store.hpp"

namespace list_server {

// A text for JSON: quoted, with what JSON must escape escaped.
std::string json_string(std::string_view utf8);
// An entry as JSON, its name and line as their glyphs.
std::string entry_json(const StoredEntry& stored);

class ListTexts {
public:
    explicit ListTexts(ListStore& store);

    struct Texts {
        std::string enkka_dat;
        std::string json;
    };
    // Both, with every entry the store holds now. Throws StoreUnavailable.
    Texts now();

private:
    ListStore& store_;
    std::mutex mutex_;
    std::int64_t last_position_ = 0;
    std::string enkka_dat_;
    std::string json_entries_;  // the entries' objects, separated by commas
};

}  // namespace list_server
