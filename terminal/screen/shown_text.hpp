// Outside text (a TERM, an argument) as a message may show it on a terminal: no byte of it can
// act on the terminal, and a long one is cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace terminal {

// At most this many bytes of an outside text are shown: of a word (a TERM, an argument), and of a
// path or a message that quotes a file.
inline constexpr std::size_t shown_text_bytes = 64;
inline constexpr std::size_t shown_path_bytes = 160;

// Printable ASCII as it is, a backslash as "\\", every other byte as "\xHH" (so an escape byte,
// a C1 control or any byte of UTF-8 reads as its code); past `limit` bytes, "...".
std::string shown_text(std::string_view outside, std::size_t limit = shown_text_bytes);

}  // namespace terminal
