// The key that a typed character gives.
#include "console/typed_key.hpp"

#include <gtest/gtest.h>

namespace console {
namespace {

using Kind = KeyMeaning::Kind;

TEST(TypedKey, Characters) {
    struct Case {
        char32_t c;
        KeyMeaning meaning;
    };
    // clang-format off
    for (const Case& k : {Case{U'a', {Kind::plain, 'a'}}, Case{U'ä', {Kind::plain, 132}},
                          Case{U'Ä', {Kind::plain, 142}}, Case{U'ö', {Kind::plain, 148}},
                          Case{U'Ö', {Kind::plain, 153}}, Case{U'å', {Kind::plain, 134}},
                          Case{U'Å', {Kind::plain, 143}}, Case{U'█', {Kind::plain, 219}},
                          Case{U'\r', {Kind::plain, 13}}, Case{U'\t', {Kind::plain, 9}},
                          Case{U'\x1b', {Kind::plain, 27}}, Case{U'\x08', {Kind::plain, 8}},
                          Case{U'\x7f', {Kind::plain, 8}}, Case{U'\x03', {Kind::ctrl_break, 0}},
                          Case{U'\x1a', {Kind::suspend, 0}}, Case{U'\0', {Kind::extended, 3}},
                          Case{U'€', {}}, Case{U'漢', {}}}) {
        // clang-format on
        EXPECT_EQ(key_from_character(k.c), k.meaning) << static_cast<int>(k.c);
    }
}

TEST(TypedKey, GlyphsOfControlBytesAreNoKeys) {
    // The CP437 pictures of bytes 1-31 and 127, typed or pasted: none acts as the key it pictures.
    for (const char32_t c : {U'♪', U'◘', U'←', U'→', U'○', U'☺', U'▼', U'⌂'}) {
        EXPECT_EQ(key_from_character(c), KeyMeaning{}) << static_cast<int>(c);
    }
}

}  // namespace
}  // namespace console
