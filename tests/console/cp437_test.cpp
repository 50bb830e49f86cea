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
        EXPECT_EQ(cp437_from_unicode(glyph), std::optional<Byte>(static_cast<Byte>(b)))
            << "byte " << b;
    }
}

TEST(Cp437, GlyphsOfTheBytesTheGameUses) {
    struct Case {
        Byte byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0, " "},    {1, "☺"},   {26, "→"},  {127, "⌂"}, {132, "ä"}, {142, "Ä"}, {148, "ö"}, {153, "Ö"},
        {134, "å"},  {143, "Å"}, {176, "░"}, {177, "▒"}, {178, "▓"}, {219, "█"}, {220, "▄"}, {223, "▀"},
        {255, "\u00A0"}, {'A', "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glyph_utf8(c.byte), c.utf8) << "byte " << int(c.byte);
    }
}

TEST(Cp437, LiteralIsConvertedAtCompileTime) {
    constexpr std::string_view text = "Pääsit █▀▄▓ Ä ö"_cp;
    static_assert(text.size() == 15);
    const std::string expected = {'P', '\x84', '\x84', 's', 'i', 't', ' ', '\xDB', '\xDF', '\xDC', '\xB2', ' ', '\x8E', ' ', '\x94'};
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

}  // namespace
}  // namespace console
