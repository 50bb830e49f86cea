// Outside text made safe to show.
#include "terminal/screen/shown_text.hpp"

#include <array>
#include <cstdio>

namespace terminal {

// Better: A message names outside text escaped and cut short.
std::string shown_text(std::string_view outside, std::size_t limit) {
    std::string out;
    for (const char c : outside.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            std::array<char, 5> code{};
            std::snprintf(code.data(), code.size(), "\\x%02x", byte);
            out += code.data();
        }
    }
    return outside.size() > limit ? out + "..." : out;
}

}  // namespace terminal
