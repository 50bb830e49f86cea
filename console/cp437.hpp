// Code page 437: the 256 glyphs of the PC text screen, to and from Unicode, and the literal that
// turns the UTF-8 of our source files into the CP437 bytes the screen and the files hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

using Byte = unsigned char;

// The glyph that the PC shows for each byte. Byte 0 shows as a blank; the control bytes 1-31 and
// 127 have their standard pictures, which is also how they show when a file or a key holds them.
// clang-format off
inline constexpr std::array<char32_t, 256> cp437_glyphs = {
    // 0x00-0x0F
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10-0x1F
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20-0x7F: ASCII, with the house at 0x7F
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80-0x8F
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 0x90-0x9F
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0-0xAF
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // 0xB0-0xBF
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0-0xCF
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // 0xD0-0xDF
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0-0xEF
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // 0xF0-0xFF
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// The CP437 byte of a Unicode character: ASCII and the control codes stand for themselves, every
// other character is looked up among the glyphs. No code: nullopt.
constexpr std::optional<Byte> cp437_from_unicode(char32_t c) {
    if (c < 0x80) {
        return static_cast<Byte>(c);
    }
    for (std::size_t b = 1; b < cp437_glyphs.size(); ++b) {
        if ((b < 0x20 || b >= 0x7F) && cp437_glyphs[b] == c) {
            return static_cast<Byte>(b);
        }
    }
    return std::nullopt;
}

// A character as its UTF-8 bytes.
std::string utf8_of(char32_t c);

// The glyph of byte b as UTF-8.
std::string glyph_utf8(Byte b);

// UTF-8 of a whole CP437 text, each byte as its glyph: how tests and the last picture read a row.
std::string to_utf8(std::string_view cp437_text);

// Typed UTF-8 back into characters, one byte at a time, so that a character whose bytes come in
// separate reads still arrives whole. A malformed byte is dropped; a sequence cut short by a new
// lead byte or by ASCII is dropped and the new byte starts afresh, so no good character is lost.
class Utf8Decoder {
public:
    // The character that this byte completes, if any.
    std::optional<char32_t> feed(Byte b);

private:
    char32_t partial_ = 0;
    char32_t least_ = 0;  // the smallest code point that needs this many bytes: smaller is overlong
    int missing_ = 0;     // continuation bytes still to come
};

namespace detail {

// A UTF-8 string literal converted to CP437 at compile time; a character without a CP437 code
// stops the build.
template <std::size_t N>
struct Cp437Literal {
    std::array<char, N> bytes{};
    std::size_t size = 0;

    consteval Cp437Literal(const char (&utf8)[N]) {  // NOLINT(google-explicit-constructor)
        std::size_t i = 0;
        while (i + 1 < N) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            char32_t c = 0;
            int more = 0;
            if (lead < 0x80) {
                c = lead;
            } else if ((lead & 0xE0) == 0xC0) {
                c = lead & 0x1F;
                more = 1;
            } else if ((lead & 0xF0) == 0xE0) {
                c = lead & 0x0F;
                more = 2;
            } else {
                c = lead & 0x07;
                more = 3;
            }
            ++i;
            for (int k = 0; k < more; ++k, ++i) {
                c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
            }
            const auto b = cp437_from_unicode(c);
            if (!b) {
                throw "character without a code page 437 code";
            }
            bytes[size++] = static_cast<char>(*b);
        }
    }
};

template <Cp437Literal L>
inline constexpr auto cp437_storage = L;

}  // namespace detail

// "Pääsit"_cp: the CP437 bytes of a literal written in UTF-8, as a view of static storage.
template <detail::Cp437Literal L>
consteval std::string_view operator""_cp() {
    return {detail::cp437_storage<L>.bytes.data(), detail::cp437_storage<L>.size};
}

}  // namespace console
