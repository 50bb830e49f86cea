// Code page 437 both ways: every glyph, the literal, and typed UTF-8.
#include "console/cp437.hpp"

#include <gtest/gtest.h>

#include <set>

namespace console {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        const char32_t glyph = cp437_glyphs[static_cast<std::size_t>(b)];
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " shares its glyph";
        EXPECT_EQ(cp437_from_unicode(glyph), std::optional<Byte>(static_cast<Byte>(b))) << "byte " << b;
    }
}

TEST(Cp437, GlyphsOfTheBytesTheGameUses) {
    struct Case {
        Byte byte;
        const char* utf8;
    };
    // clang-format off
    const Case cases[] = {
        {0, " "},    {1, "☺"},   {26, "→"},  {127, "⌂"}, {132, "ä"}, {142, "Ä"}, {148, "ö"}, {153, "Ö"},
        {134, "å"},  {143, "Å"}, {176, "░"}, {177, "▒"}, {178, "▓"}, {219, "█"}, {220, "▄"}, {223, "▀"},
        {255, "\u00A0"}, {'A', "A"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(glyph_utf8(c.byte), c.utf8) << "byte " << int(c.byte);
    }
}

TEST(Cp437, LiteralIsConvertedAtCompileTime) {
    constexpr std::string_view text = "Pääsit █▀▄▓ Ä ö"_cp;
    static_assert(text.size() == 15);
    const std::string expected = {'P',    '\x84', '\x84', 's', 'i',    't', ' ',   '\xDB',
                                  '\xDF', '\xDC', '\xB2', ' ', '\x8E', ' ', '\x94'};
    EXPECT_EQ(text, expected);
    EXPECT_EQ(to_utf8(text), "Pääsit █▀▄▓ Ä ö");
}

TEST(Cp437, TypedCharactersWithoutACodeHaveNone) {
    for (const char32_t c : {U'€', U'漢', U'\u0100'}) {
        EXPECT_FALSE(cp437_from_unicode(c).has_value()) << static_cast<int>(c);
    }
    EXPECT_EQ(cp437_from_unicode(U'ä'), Byte{132});
    EXPECT_EQ(cp437_from_unicode(U'\r'), Byte{13});
}

// The characters that a byte string decodes to, fed one byte at a time into one decoder.
std::u32string decoded(std::string_view bytes) {
    Utf8Decoder decoder;
    std::u32string out;
    for (const char b : bytes) {
        if (const auto c = decoder.feed(static_cast<Byte>(b))) {
            out += *c;
        }
    }
    return out;
}

TEST(Utf8Decoder, WholeCharactersOfEveryLength) {
    EXPECT_EQ(decoded("a\x7f"), U"a\x7f");
    EXPECT_EQ(decoded("äÖÅ"), U"äÖÅ");  // two bytes
    EXPECT_EQ(decoded("█▀€"), U"█▀€");  // three
    EXPECT_EQ(decoded("😀x"), U"😀x");  // four
}

TEST(Utf8Decoder, ACharacterSplitAcrossFeedsArrivesWhenItsLastByteDoes) {
    Utf8Decoder decoder;
    EXPECT_EQ(decoder.feed(0xC3), std::nullopt);
    EXPECT_EQ(decoder.feed(0xA4), std::optional<char32_t>(U'ä'));
    EXPECT_EQ(decoder.feed(0xE2), std::nullopt);
    EXPECT_EQ(decoder.feed(0x96), std::nullopt);
    EXPECT_EQ(decoder.feed(0x88), std::optional<char32_t>(U'█'));
}

TEST(Utf8Decoder, MalformedBytesAreDroppedWithoutTheNextCharacter) {
    struct Case {
        const char* bytes;
        std::u32string_view chars;
    };
    // clang-format off
    const Case cases[] = {
        {"\x80\xBF" "a",         U"a"},   // continuations without a lead
        {"\xC3" "a",             U"a"},   // cut short by ASCII
        {"\xC3\xC3\xA4",         U"ä"},   // cut short by a new lead
        {"\xE2\x96\xC3\xB6",     U"ö"},   // a three-byte one cut short
        {"\xF0\x9F\x98\xC3\x84", U"Ä"},   // a four-byte one cut short
        {"\xFF\xFE" "b\xF8" "c",  U"bc"},  // bytes that UTF-8 never uses
        {"\xC0\xAF\xE0\x80\xAF" "d", U"d"}, // overlong forms
        {"\xED\xA0\x80" "e",     U"e"},   // a surrogate
        {"\xF4\x90\x80\x80" "f", U"f"},   // past U+10FFFF
        {"\xC3\xA4\xA4" "g",     U"äg"},  // one continuation too many
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(decoded(c.bytes), c.chars) << c.bytes;
    }
}

}  // namespace
}  // namespace console
