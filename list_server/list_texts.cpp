/*
 * Builds both answers by appending newly stored entries to cached text, so earlier ones are not
 * formatted again. ListTexts::now asks the store for entries past the last position it holds, adds
 * them to both texts under the mutex and returns copies; entry_json and json_string shape the JSON
 * side.
 */
#include "list_server/list_texts.hpp"

#include <array>

#include "console/cp437.hpp"
#include "list_server/seed_list.hpp"

namespace list_server {

std::string json_string(std::string_view utf8) {
    constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string out = "\"";
    for (const char c : utf8) {
        // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass for a control
        // character below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            // A line feed, 0x0a, gives the digits 0 and a here.
            out += hex[byte >> 4U];
            out += hex[byte & 15U];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string entry_json(const StoredEntry& stored) {
    return "{\"position\":" + std::to_string(stored.position) +
           ",\"name\":" + json_string(console::to_utf8(stored.entry.name)) +
           ",\"weight\":" + std::to_string(stored.entry.weight) +
           ",\"line\":" + json_string(console::to_utf8(stored.entry.line)) +
           ",\"posted_at\":" + json_string(stored.posted_at) + ",\"record\":" + json_string(stored.record) +
           "}";
}

ListTexts::ListTexts(ListStore& store) : store_(store), enkka_dat_(seed_list()) {}

ListTexts::Texts ListTexts::now() {
    std::int64_t known = 0;
    {
        const std::lock_guard hold(mutex_);
        known = last_position_;
    }
    // Read without the mutex, so a slow database does not block other callers on it; if this
    // throws, both texts are unchanged.
    std::vector<StoredEntry> added = store_.entries(known);
    const std::lock_guard hold(mutex_);
    for (const StoredEntry& stored : added) {
        // Two answers that read the store at once both bring the same new entries: each is added once.
        if (stored.position <= last_position_) {
            continue;
        }
        enkka_dat_ += stored.entry.line + "\r\n";
        if (!json_entries_.empty()) {
            json_entries_ += ",\n";
        }
        json_entries_ += entry_json(stored);
        last_position_ = stored.position;
    }
    return Texts{enkka_dat_, "{\"entries\":[\n" + json_entries_ + "]}\n"};
}

}  // namespace list_server
