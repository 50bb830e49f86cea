// What an append keeps of a high-score file, said another way than the append itself says it, for
// the tests and the fuzz target that check appends over arbitrary contents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace sim {

// The trailing run of end-of-file marks and NULs within the last 128 bytes goes from its first
// mark on; everything else stays.
inline std::string kept_by_append(const std::string& bytes) {
    const std::size_t reach = bytes.size() - std::min<std::size_t>(bytes.size(), 128);
    std::size_t padding = bytes.size();
    while (padding > reach && (bytes[padding - 1] == '\x1a' || bytes[padding - 1] == '\0')) {
        --padding;
    }
    const std::size_t mark = bytes.find('\x1a', padding);
    return bytes.substr(0, mark == std::string::npos ? bytes.size() : mark);
}

}  // namespace sim
