// Code page 437 glyphs out as UTF-8.
#include "console/cp437.hpp"

namespace console {

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string glyph_utf8(Byte b) {
    std::string out;
    append_utf8(out, cp437_glyphs[b]);
    return out;
}

std::string to_utf8(std::string_view cp437_text) {
    std::string out;
    out.reserve(cp437_text.size() * 3);
    for (const char ch : cp437_text) {
        append_utf8(out, cp437_glyphs[static_cast<Byte>(ch)]);
    }
    return out;
}

}  // namespace console
