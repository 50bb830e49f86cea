// The terminal's character set, as the locale names it: which glyph stands for each CP437 byte
// (its own, or the nearest that the character set has), how a glyph is written, and how typed
// bytes become characters.
#pragma once

#include <array>
#include <string>

#include "terminal/keys/terminal_keys.hpp"

namespace terminal {

// What a glyph is drawn as where the character set lacks it: the first of these that it has
// (plain ASCII last, so that some always is); '?' for a glyph without any.
std::u32string_view stand_ins_for(char32_t glyph);

class LocaleCharacters {
public:
    // The locale's character set, set for the whole program (LC_CTYPE, which is all curses reads).
    // The C locale's ASCII says nothing of the terminal: UTF-8 (C.UTF-8) is taken there where the
    // system has it.
    static LocaleCharacters from_environment();

    const std::string& name() const { return name_; }
    // The glyph shown for each byte.
    const std::array<char32_t, 256>& glyphs() const { return glyphs_; }
    // Any character as the nearest that the character set has.
    char32_t nearest(char32_t c) const;
    // A character as its bytes in the character set (one it has).
    std::string encode(char32_t c) const;
    // Typed bytes in the character set as characters.
    CharacterDecoder decoder() const;

private:
    explicit LocaleCharacters(std::string name);
    bool has(char32_t c) const;

    std::string name_;
    bool utf8_ = false;
    std::array<char32_t, 256> glyphs_{};
};

}  // namespace terminal
