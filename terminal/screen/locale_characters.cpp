// The locale's character set through the C library's conversions (wchar_t is Unicode in every
// glibc locale), which are also the ones curses draws with.
#include "terminal/screen/locale_characters.hpp"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cwchar>

#include "console/cp437.hpp"

namespace terminal {

namespace {

struct StandIns {
    char32_t glyph;
    std::u32string_view nearest;
};

// Better: A terminal in a Latin-1 (or any other) locale shows the Finnish letters.
// clang-format off
// glyph  drawn as, the best first
constexpr auto stand_ins = std::to_array<StandIns>({
    {U'☺', U"o"}, {U'☻', U"o"}, {U'♥', U"*"}, {U'♦', U"*"}, {U'♣', U"*"}, {U'♠', U"*"}, {U'•', U"·*"},
    {U'◘', U"#"}, {U'○', U"o"}, {U'◙', U"#"}, {U'♂', U"o"}, {U'♀', U"o"}, {U'♪', U"d"}, {U'♫', U"d"},
    {U'☼', U"*"}, {U'►', U">"}, {U'◄', U"<"}, {U'↕', U"|"}, {U'‼', U"!"}, {U'¶', U"¶P"}, {U'§', U"§S"},
    {U'▬', U"-"}, {U'↨', U"|"}, {U'↑', U"^"}, {U'↓', U"v"}, {U'→', U">"}, {U'←', U"<"}, {U'∟', U"L"},
    {U'↔', U"-"}, {U'▲', U"^"}, {U'▼', U"v"}, {U'⌂', U"^"},
    {U'Ç', U"ÇC"}, {U'ü', U"üu"}, {U'é', U"ée"}, {U'â', U"âa"}, {U'ä', U"äa"}, {U'à', U"àa"}, {U'å', U"åa"},
    {U'ç', U"çc"}, {U'ê', U"êe"}, {U'ë', U"ëe"}, {U'è', U"èe"}, {U'ï', U"ïi"}, {U'î', U"îi"}, {U'ì', U"ìi"},
    {U'Ä', U"ÄA"}, {U'Å', U"ÅA"}, {U'É', U"ÉE"}, {U'æ', U"æa"}, {U'Æ', U"ÆA"}, {U'ô', U"ôo"}, {U'ö', U"öo"},
    {U'ò', U"òo"}, {U'û', U"ûu"}, {U'ù', U"ùu"}, {U'ÿ', U"ÿy"}, {U'Ö', U"ÖO"}, {U'Ü', U"ÜU"}, {U'¢', U"¢c"},
    {U'£', U"£L"}, {U'¥', U"¥Y"}, {U'₧', U"P"}, {U'ƒ', U"f"}, {U'á', U"áa"}, {U'í', U"íi"}, {U'ó', U"óo"},
    {U'ú', U"úu"}, {U'ñ', U"ñn"}, {U'Ñ', U"ÑN"}, {U'ª', U"ªa"}, {U'º', U"ºo"}, {U'¿', U"¿?"}, {U'⌐', U"¬-"},
    {U'¬', U"¬-"}, {U'½', U"½/"}, {U'¼', U"¼/"}, {U'¡', U"¡!"}, {U'«', U"«<"}, {U'»', U"»>"},
    // Shades and blocks: the darker, the denser.
    {U'░', U"."}, {U'▒', U":"}, {U'▓', U"%"}, {U'█', U"#"}, {U'▄', U"_"}, {U'▌', U"#"}, {U'▐', U"#"},
    {U'▀', U"¯-"}, {U'■', U"#"},
    // Lines: a line stays a line, every corner, join and crossing is a +.
    {U'│', U"|"}, {U'║', U"|"}, {U'─', U"-"}, {U'═', U"="},
    {U'┤', U"+"}, {U'╡', U"+"}, {U'╢', U"+"}, {U'╖', U"+"}, {U'╕', U"+"}, {U'╣', U"+"}, {U'╗', U"+"},
    {U'╝', U"+"}, {U'╜', U"+"}, {U'╛', U"+"}, {U'┐', U"+"}, {U'└', U"+"}, {U'┴', U"+"}, {U'┬', U"+"},
    {U'├', U"+"}, {U'┼', U"+"}, {U'╞', U"+"}, {U'╟', U"+"}, {U'╚', U"+"}, {U'╔', U"+"}, {U'╩', U"+"},
    {U'╦', U"+"}, {U'╠', U"+"}, {U'╬', U"+"}, {U'╧', U"+"}, {U'╨', U"+"}, {U'╤', U"+"}, {U'╥', U"+"},
    {U'╙', U"+"}, {U'╘', U"+"}, {U'╒', U"+"}, {U'╓', U"+"}, {U'╫', U"+"}, {U'╪', U"+"}, {U'┘', U"+"},
    {U'┌', U"+"},
    {U'α', U"a"}, {U'ß', U"ßB"}, {U'Γ', U"G"}, {U'π', U"n"}, {U'Σ', U"E"}, {U'σ', U"o"}, {U'µ', U"µu"},
    {U'τ', U"t"}, {U'Φ', U"O"}, {U'Θ', U"O"}, {U'Ω', U"O"}, {U'δ', U"d"}, {U'∞', U"8"}, {U'φ', U"o"},
    {U'ε', U"e"}, {U'∩', U"n"}, {U'≡', U"="}, {U'±', U"±+"}, {U'≥', U">"}, {U'≤', U"<"}, {U'⌠', U"|"},
    {U'⌡', U"|"}, {U'÷', U"÷/"}, {U'≈', U"~"}, {U'°', U"°o"}, {U'∙', U"·."}, {U'·', U"·."}, {U'√', U"v"},
    {U'ⁿ', U"n"}, {U'²', U"²2"}, {U'\u00A0', U"\u00A0 "},
    // The too-small message's own.
    {U'×', U"×x"},
});
// clang-format on

constexpr std::string_view c_locale_codeset = "ANSI_X3.4-1968";

}  // namespace

std::u32string_view stand_ins_for(char32_t glyph) {
    const auto found =
        std::find_if(stand_ins.begin(), stand_ins.end(), [&](const StandIns& s) { return s.glyph == glyph; });
    return found != stand_ins.end() ? found->nearest : U"?";
}

LocaleCharacters LocaleCharacters::from_environment() {
    std::setlocale(LC_CTYPE, "");
    if (nl_langinfo(CODESET) == c_locale_codeset) {
        std::setlocale(LC_CTYPE, "C.UTF-8");  // where it is missing, ASCII stays, with stand-ins
    }
    return LocaleCharacters(nl_langinfo(CODESET));
}

LocaleCharacters::LocaleCharacters(std::string name) : name_(std::move(name)), utf8_(name_ == "UTF-8") {
    for (std::size_t b = 0; b < glyphs_.size(); ++b) {
        glyphs_[b] = nearest(console::cp437_glyphs[b]);
    }
}

bool LocaleCharacters::has(char32_t c) const {
    if (utf8_ || c < 0x80) {
        return true;
    }
    std::array<char, MB_LEN_MAX> bytes{};
    std::mbstate_t state{};
    return std::wcrtomb(bytes.data(), static_cast<wchar_t>(c), &state) != static_cast<std::size_t>(-1);
}

char32_t LocaleCharacters::nearest(char32_t c) const {
    if (has(c)) {
        return c;
    }
    for (const char32_t candidate : stand_ins_for(c)) {
        if (has(candidate)) {
            return candidate;
        }
    }
    return U'?';
}

std::string LocaleCharacters::encode(char32_t c) const {
    std::array<char, MB_LEN_MAX> bytes{};
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes.data(), static_cast<wchar_t>(c), &state);
    return n == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes.data(), n);
}

CharacterDecoder LocaleCharacters::decoder() const {
    if (utf8_) {
        return {};  // the key reader's own, which puts together what comes in pieces
    }
    return [state = std::mbstate_t{}](Byte b) mutable -> std::optional<char32_t> {
        wchar_t c = 0;
        const char byte = static_cast<char>(b);
        const std::size_t n = std::mbrtowc(&c, &byte, 1, &state);
        if (n == static_cast<std::size_t>(-2)) {
            return std::nullopt;  // more bytes of this character to come
        }
        if (n == static_cast<std::size_t>(-1)) {
            state = std::mbstate_t{};  // no character: dropped, and the next starts afresh
            return std::nullopt;
        }
        return static_cast<char32_t>(c);
    };
}

}  // namespace terminal
