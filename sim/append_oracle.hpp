// What an append keeps of a high-score file, said another way than the append itself says it, for
// the tests and the fuzz target that check appends over arbitrary contents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <regex>
#include <string>

namespace sim {

// What stands before the new entry: the file, but for the trailing run of end-of-file marks and
// NULs when it begins within the last 128 bytes (of a longer one, from its first mark within them);
// a last line without a line end is ended
// with CR LF, or taken away when it is half an entry of the game's own.
inline std::string kept_by_append(const std::string& bytes) {
    const std::size_t reach = bytes.size() - std::min<std::size_t>(bytes.size(), 128);
    std::size_t padding = bytes.size();
    while (padding > reach && (bytes[padding - 1] == '\x1a' || bytes[padding - 1] == '\0')) {
        --padding;
    }
    const bool longer =
        padding == reach && reach > 0 && (bytes[reach - 1] == '\x1a' || bytes[reach - 1] == '\0');
    const std::size_t mark = bytes.find('\x1a', padding);
    std::string text = bytes.substr(0, !longer ? padding : mark == std::string::npos ? bytes.size() : mark);
    if (text.empty() || text.back() == '\r' || text.back() == '\n') {
        return text;
    }
    static const std::regex half_entry("(^|[\r\n])[^\r\n]{0,10} Painolla [0-9]{0,2}$");
    std::smatch found;
    // The line after the last line end: a search from the end would find the shortest.
    const std::size_t line = text.find_last_of("\r\n") == std::string::npos ? 0 : text.find_last_of("\r\n");
    const std::string last = text.substr(line);
    if (std::regex_search(last, found, half_entry)) {
        return text.substr(0, line + static_cast<std::size_t>(found.position(0)) + found.length(1));
    }
    return text + "\r\n";
}

}  // namespace sim
