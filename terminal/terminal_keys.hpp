// What a key read from curses means to the PC: a CP437 byte, an extended key (0 then its scan
// code), Ctrl-Break, Ctrl-Z (suspend), or nothing.
#pragma once

#include "console/cp437.hpp"

namespace terminal {

using console::Byte;

struct KeyMeaning {
    enum class Kind { none, plain, extended, ctrl_break, suspend };
    Kind kind = Kind::none;
    Byte code = 0;  // the byte of a plain key, the scan code of an extended one

    friend bool operator==(const KeyMeaning&, const KeyMeaning&) = default;
};

// A character that the terminal put together from the UTF-8 bytes it read itself (curses hands
// over bytes only), as a Unicode code point.
KeyMeaning key_from_character(char32_t c);
// A curses key code (KEY_UP, KEY_F(1), ...), as curses returns for a function key.
KeyMeaning key_from_code(int code);

}  // namespace terminal
