// Code page 437 glyphs out as UTF-8.
#include "console/cp437.hpp"

namespace console {

// Encodes characters and CP437 bytes as UTF-8, and puts typed UTF-8 back together. Both glyph
// functions look a byte up in cp437_glyphs and encode it through utf8_of, which takes one to four
// bytes by the size of the code point: U+2588 becomes E2 96 88. The decoder keeps a half-read
// sequence between calls of feed, so one stream needs one decoder.
std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string glyph_utf8(Byte b) {
    std::string out;
    out += utf8_of(cp437_glyphs[b]);
    return out;
}

std::optional<char32_t> Utf8Decoder::feed(Byte b) {
    if ((b & 0xC0) == 0x80) {
        if (missing_ == 0) {
            return std::nullopt;  // a continuation without its lead
        }
        partial_ = (partial_ << 6) | (b & 0x3F);
        if (--missing_ > 0) {
            return std::nullopt;
        }
        const bool surrogate = partial_ >= 0xD800 && partial_ <= 0xDFFF;
        // Judged only when the last byte is in: C0 80 gives 0, below least_ 0x80, and is dropped
        // as overlong. missing_ is 0 by now, so the next byte starts afresh.
        if (partial_ < least_ || partial_ > 0x10FFFF || surrogate) {
            return std::nullopt;
        }
        return partial_;
    }
    missing_ = 0;
    if (b < 0x80) {
        return b;
    }
    if ((b & 0xE0) == 0xC0) {
        partial_ = b & 0x1F;
        least_ = 0x80;
        missing_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
        partial_ = b & 0x0F;
        least_ = 0x800;
        missing_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
        partial_ = b & 0x07;
        least_ = 0x10000;
        missing_ = 3;
    }
    return std::nullopt;  // a lead byte, or one that UTF-8 never uses
}

std::string to_utf8(std::string_view cp437_text) {
    std::string out;
    // Three bytes are enough for any glyph, as the whole table lies below U+10000.
    out.reserve(cp437_text.size() * 3);
    for (const char ch : cp437_text) {
        out += utf8_of(cp437_glyphs[static_cast<Byte>(ch)]);
    }
    return out;
}

}  // namespace console
