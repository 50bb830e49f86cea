// The key that a typed character gives: the one rule for every edition, so that a character means
// the same key in a terminal and in a browser.
#pragma once

#include "console/cp437.hpp"

namespace console {

struct KeyMeaning {
    enum class Kind { none, plain, extended, ctrl_break, suspend };
    Kind kind = Kind::none;
    Byte code = 0;  // the byte of a plain key, the scan code of an extended one

    friend bool operator==(const KeyMeaning&, const KeyMeaning&) = default;
};

// A character typed or pasted (a Unicode code point). Only the keys that send a control character
// give a control byte; a glyph whose CP437 code is a control byte is dropped, as is a character
// without a CP437 code. Ctrl-C is Ctrl-Break and Ctrl-Z suspends, where the machine can.
KeyMeaning key_from_character(char32_t c);

// A key as one number, for a caller that takes a number (the page): the byte of a plain key,
// extended_key_number and the scan code of an extended one, or one of these two. A suspend is no
// key where the machine does not suspend.
inline constexpr int no_key_number = -1;
inline constexpr int ctrl_break_key_number = -2;
inline constexpr int extended_key_number = 256;
constexpr int key_number(KeyMeaning key) {
    switch (key.kind) {
        case KeyMeaning::Kind::plain:
            return key.code;
        case KeyMeaning::Kind::extended:
            return extended_key_number + key.code;
        case KeyMeaning::Kind::ctrl_break:
            return ctrl_break_key_number;
        case KeyMeaning::Kind::suspend:
        case KeyMeaning::Kind::none:
            break;
    }
    return no_key_number;
}

}  // namespace console
