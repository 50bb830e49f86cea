// What the bytes from a terminal mean to the PC: key sequences (the terminfo entry's and a few
// that other terminals send) become extended keys, UTF-8 characters become CP437 bytes, and Ctrl-C
// and Ctrl-Z are Ctrl-Break and suspend.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.hpp"

namespace terminal {

using console::Byte;

struct KeyMeaning {
    enum class Kind { none, plain, extended, ctrl_break, suspend };
    Kind kind = Kind::none;
    Byte code = 0;  // the byte of a plain key, the scan code of an extended one

    friend bool operator==(const KeyMeaning&, const KeyMeaning&) = default;
};

// A character typed or pasted (UTF-8 in, a Unicode code point out). Only the keys that send a
// control character give a control byte; a glyph whose CP437 code is a control byte is dropped.
KeyMeaning key_from_character(char32_t c);

// The terminfo capabilities of the keys that the PC has, and what each is.
struct TerminfoKey {
    const char* capability;
    KeyMeaning meaning;
};
extern const std::array<TerminfoKey, 25> terminfo_keys;

// Home and End as tmux, PuTTY, the Linux console and rxvt send them, and the cursor keys in both
// of xterm's cursor modes: a terminfo entry knows only one of each.
struct KeySequence {
    std::string bytes;
    KeyMeaning meaning;
};
extern const std::array<std::pair<const char*, KeyMeaning>, 14> other_key_sequences;

// Turns the bytes that a terminal sends into keys. A sequence that has begun is held until it is
// complete or no sequence can go on that way; when the escape delay passes with a sequence begun,
// give_up() makes its bytes keys of their own (a lone Esc is the Esc key). Feeds of any size, so
// that a long paste is read in large blocks.
class KeyReader {
public:
    // The earlier of two sequences with the same bytes counts.
    explicit KeyReader(std::vector<KeySequence> sequences);

    void feed(std::string_view bytes, std::vector<KeyMeaning>& keys);
    bool holding() const { return !held_.empty(); }
    void give_up(std::vector<KeyMeaning>& keys);

private:
    void feed_byte(Byte b, std::vector<KeyMeaning>& keys);
    void character(Byte b, std::vector<KeyMeaning>& keys);
    // The sequences that begin with `bytes`: [first, last).
    std::pair<std::size_t, std::size_t> starting_with(std::string_view bytes) const;

    std::vector<KeySequence> sequences_;  // sorted by their bytes
    std::bitset<256> starts_;             // the first bytes of the sequences
    std::string held_;
    console::Utf8Decoder characters_;  // holds a character whose bytes came in separate feeds
};

}  // namespace terminal
